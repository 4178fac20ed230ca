#pragma once

#include <QByteArray>

namespace textconvertor_test {

// A valid one-colour GIF of the given size: every pixel code follows a clear
// code, so the LZW code width never grows.
inline QByteArray gifBytes(int a_width, int a_height)
{
    auto appendWord = [](QByteArray& a_bytes, int a_value) {
        a_bytes.append(char(a_value & 0xFF));
        a_bytes.append(char((a_value >> 8) & 0xFF));
    };
    QByteArray gif("GIF89a");
    appendWord(gif, a_width);
    appendWord(gif, a_height);
    gif.append(char(0x81)); // global table of 4 colours
    gif.append(char(0));
    gif.append(char(0));
    gif.append(QByteArray(4 * 3, char(0x7F)));
    gif.append(char(0x2C));
    appendWord(gif, 0);
    appendWord(gif, 0);
    appendWord(gif, a_width);
    appendWord(gif, a_height);
    gif.append(char(0));
    gif.append(char(2)); // minimum code size

    constexpr int kClear = 4;
    constexpr int kEnd = 5;
    constexpr int kCodeBits = 3;
    QByteArray data;
    int bits = 0;
    int filled = 0;
    auto put = [&](int a_code) {
        bits |= a_code << filled;
        filled += kCodeBits;
        while (filled >= 8) {
            data.append(char(bits & 0xFF));
            bits >>= 8;
            filled -= 8;
        }
    };
    for (int i = 0; i < a_width * a_height; ++i) {
        put(kClear);
        put(0);
    }
    put(kEnd);
    if (filled > 0)
        data.append(char(bits & 0xFF));
    for (int at = 0; at < data.size(); at += 255) {
        QByteArray const block = data.mid(at, 255);
        gif.append(char(block.size()));
        gif.append(block);
    }
    gif.append(char(0));
    gif.append(char(0x3B));
    return gif;
}

} // namespace textconvertor_test
