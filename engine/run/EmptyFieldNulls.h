#pragma once

#include <cstddef>

// Writes \N for every empty field of the converted text. With NULLs the
// converter writes it for unquoted empty fields; this takes the quoted ones
// ("") too, for exports that quote every field and so every NULL.
class EmptyFieldNulls {
public:
    void NextInput() { m_fieldStart = true; }
    // Rewrites the `size` converted bytes at `out` in place, growing `size`:
    // each empty field takes 2 bytes more, so that room for 3 × `size` bytes
    // is always enough.
    void Apply(char* out, std::size_t& size);

private:
    bool m_fieldStart = true;  // nothing of the current field was written yet
};
