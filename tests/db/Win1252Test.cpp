/*
 * Checks Win1252's single-byte encoding and its decoding back: all 256 byte values survive decode
 * then encode, the sample text maps to the listed bytes and back, and a character outside the code
 * page becomes a question mark.
 */
#include "db/Win1252.h"

#include <gtest/gtest.h>

using db::Win1252;

TEST(Win1252, EveryByteSurvivesTheRoundTrip)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    EXPECT_EQ(Win1252::encode(Win1252::decode(all)), all);
}

TEST(Win1252, MapsTheCodePageSpecificCharacters)
{
    const QString text = QStringLiteral("Calçado ação € “x” – Š");
    const QByteArray bytes = Win1252::encode(text);
    EXPECT_EQ(bytes, QByteArray("Cal\xe7""ado a\xe7\xe3o \x80 \x93x\x94 \x96 \x8a"));
    EXPECT_EQ(Win1252::decode(bytes), text);
}

TEST(Win1252, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    EXPECT_EQ(Win1252::encode(QStringLiteral("a\u4e2db")), QByteArray("a?b"));
}
