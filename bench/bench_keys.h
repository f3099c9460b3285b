// What a key pressed in the bench window is for. A slot's key answers its row's key prompt
// wherever the focus is, and is never anything else, with a row or without one: on a Russian
// keyboard the key of slot g is «п», which would press «Открыть &папку» if the dialog saw it.
// Enter answers the one row that asks; while any row asks it never presses a focused button
// (which could open a modal log, and the slot keys would stop working under it). Keys are
// taken by their place on the keyboard, as Windows numbers them, whatever the language. Shift
// with a slot's key is «Проверено» on its row: its cable and adapter were checked.
#pragma once

enum class KeyUse {
    PassOn,           // the dialog's own: a focused button, navigation, a mnemonic with Alt
    Swallow,          // a slot's key without a row: nothing happens
    AnswerSlot,       // the slot's key prompt, if it asks
    AnswerTheAsking,  // Enter: the row that asks, if only one does; else nothing
    CheckedSlot,      // Shift and the slot's key: «Проверено», if the slot is in doubt
};

struct KeyChoice {
    KeyUse use = KeyUse::PassOn;
    int slot = 0;  // with AnswerSlot

    bool operator==(const KeyChoice& other) const { return use == other.use && slot == other.slot; }
};

// virtualKey as Windows gives it in WM_KEYDOWN; rows: the rows shown; anyRowAsking: whether
// any row asks now or was last shown asking.
KeyChoice ChooseKeyUse(unsigned virtualKey, bool controlOrAlt, bool shift, int rows,
                       bool anyRowAsking);
