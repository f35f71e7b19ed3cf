#include "websocket/utf8_validator.h"

bool Utf8Validator::feed(QByteArrayView bytes)
{
    if (m_failed)
        return false;
    for (const char c : bytes) {
        const auto byte = quint8(c);
        if (m_needed == 0) {
            if (byte < 0x80)
                continue;
            if (!startSequence(byte))
                return !(m_failed = true);
        } else {
            if (byte < m_low || byte > m_high)
                return !(m_failed = true);
            --m_needed;
            m_low = 0x80;
            m_high = 0xBF;
        }
    }
    return true;
}

bool Utf8Validator::startSequence(quint8 byte)
{
    if (byte >= 0xC2 && byte <= 0xDF) {
        m_needed = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        m_needed = 2;
        // E0 would start an overlong form below 0xA0; ED a surrogate from 0xA0 on.
        m_low = byte == 0xE0 ? 0xA0 : 0x80;
        m_high = byte == 0xED ? 0x9F : 0xBF;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        m_needed = 3;
        // F0 would start an overlong form below 0x90; F4 pass U+10FFFF from 0x90 on.
        m_low = byte == 0xF0 ? 0x90 : 0x80;
        m_high = byte == 0xF4 ? 0x8F : 0xBF;
    } else {
        // A stray continuation byte, C0 and C1 (always overlong), or F5 to FF.
        return false;
    }
    return true;
}
