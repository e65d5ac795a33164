#pragma once

// How the fields of the input are read and written.
enum class FieldRules {
    Plain,   // every comma a TAB, every quote deleted: the window's rules
    Quoted,  // quoted fields kept whole, in the text format of database bulk loads
};
