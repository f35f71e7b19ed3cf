#pragma once

#include <QByteArrayView>
#include <QtGlobal>

// Checks UTF-8 as it arrives, in pieces of any size, so a text message is refused at the first
// byte that can neither start nor continue a valid sequence, not only once it is whole. Valid
// means what RFC 3629 allows: no overlong forms, no surrogates, nothing past U+10FFFF.
class Utf8Validator {
public:
    // False at the first byte that makes the text invalid; the validator stays failed after it.
    bool feed(QByteArrayView bytes);
    // True when the text so far is valid and does not end inside a character.
    bool complete() const { return !m_failed && m_needed == 0; }
    void reset() { *this = Utf8Validator(); }

private:
    bool startSequence(quint8 byte);

    // Continuation bytes the character under way still needs, and the range its next one must
    // fall in (narrower than 0x80-0xBF right after some lead bytes).
    int m_needed = 0;
    quint8 m_low = 0x80;
    quint8 m_high = 0xBF;
    bool m_failed = false;
};
