#pragma once

// What a run does with each input's first record, where the input's format
// says that it is a header.
enum class HeaderPolicy : unsigned char {
    Keep,  // written as any record
    Skip,  // no input's header is written
    Once,  // the first input's header is written once (see ConversionRun.h)
};
