#pragma once

#include <map>
#include <vector>

#include "sources.h"

namespace tablegen {

// A group of symbols for a symbol key.
struct SymbolGroup {
    Text caption;  // at most four half-width units wide
    Text title;
    Text cells;  // at most 42
};

// The groups, by name.
enum class Symbols {
    Punctuation,
    Brackets,
    Numbers,
    Math,
    Units,
    Shapes,
    Lines,
    Zhuyin,
    Greek,
    LowerLatin,
    UpperLatin,
};
SymbolGroup symbolGroup(Symbols which);

// Printable ASCII symbols and digits (42), with "&" on the given cell: the keyboard shows an
// ampersand there on its ampersand key whatever the file holds, so the file holds one too.
SymbolGroup asciiGroup(int ampersandCell);

// The symbol page (e.txt): the 41 most used full-width punctuation marks and brackets.
Text symbolPage();

// The greeting shown on cells 0-23 at start (G.txt), six characters a grid row.
Text greeting();

// A short description of a symbol for the hint line, or empty text when none is known.
Text symbolName(char32_t c);

}  // namespace tablegen
