/*
 * Checks the rules for reading numbers from text: which strings count as numeric, conversions that
 * throw Failure instead of giving zero, booleans and check states, the leading number of a text,
 * and rounding of halves to even.
 */
#include "errortrap.h"
#include "numeric.h"

#include <gtest/gtest.h>

using namespace tessa;

TEST(Numeric, WhatCountsAsNumeric)
{
    const struct
    {
        const char *text;
        bool numeric;
    } cases[] = {
        {"5865", true},  {" 12 ", true}, {"-3", true},  {"+4.5", true}, {"1e3", true},  {".5", true},
        {"5.", true},    {"2.5E-2", true}, {"", false}, {"   ", false}, {"abc", false}, {"12a", false},
        {"1,5", false},  {"1e", false},  {"--1", false}, {"1e999", false}, {".", false}, {"0x10", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isNumeric(QString::fromLatin1(c.text)), c.numeric) << c.text;
}

TEST(Numeric, ConversionsFailInsteadOfDefaulting)
{
    EXPECT_DOUBLE_EQ(toDouble(u" 569.5 "), 569.5);
    EXPECT_THROW(toDouble(u"abc"), Failure);
    EXPECT_THROW(toDouble(u""), Failure);
    // Conversion to an integer rounds halves to even: 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(toInt32(u"2.5"), 2); // halves to even
    EXPECT_EQ(toInt32(u"3.5"), 4);
    // 3000000000 is above the int32 maximum of 2147483647, and 40000 above the int16 maximum of
    // 32767.
    EXPECT_THROW(toInt32(u"3000000000"), Failure);
    EXPECT_THROW(toInt16(u"40000"), Failure);
    try {
        toDouble(u"1e999");
        FAIL();
    } catch (const Failure &f) {
        // Out-of-range text and non-numeric text throw the same type and differ only by
        // description.
        EXPECT_EQ(f.description(), failures::overflow());
    }
    try {
        toDouble(u"x");
        FAIL();
    } catch (const Failure &f) {
        EXPECT_EQ(f.description(), failures::typeMismatch());
    }
}

TEST(Numeric, BooleansAndCheckStates)
{
    EXPECT_TRUE(toBoolean(u"True"));
    EXPECT_TRUE(toBoolean(u"true"));
    EXPECT_FALSE(toBoolean(u"False"));
    EXPECT_TRUE(toBoolean(u"1"));
    EXPECT_FALSE(toBoolean(u"0"));
    // -1 counts as true as well as 1.
    EXPECT_TRUE(toBoolean(u"-1"));
    EXPECT_THROW(toBoolean(u"yes"), Failure);
    EXPECT_THROW(toBoolean(u""), Failure);
    EXPECT_EQ(toCheckState(u"1"), 1);
    EXPECT_EQ(toCheckState(u"0"), 0);
    EXPECT_THROW(toCheckState(u"x"), Failure);
    EXPECT_THROW(toCheckState(u"7"), Failure);
}

TEST(Numeric, LeadingNumberAndRounding)
{
    EXPECT_DOUBLE_EQ(leadingNumber(u"10"), 10);
    EXPECT_DOUBLE_EQ(leadingNumber(u"2.5 seconds"), 2.5);
    // leadingNumber never throws: with no number at the start of the text it gives 0.
    EXPECT_DOUBLE_EQ(leadingNumber(u"ten"), 0);
    EXPECT_DOUBLE_EQ(leadingNumber(u""), 0);
    EXPECT_DOUBLE_EQ(roundHalfEven(0.5), 0);
    EXPECT_DOUBLE_EQ(roundHalfEven(1.5), 2);
    EXPECT_DOUBLE_EQ(roundHalfEven(2.5), 2);
    EXPECT_DOUBLE_EQ(roundHalfEven(-2.5), -2);
    EXPECT_DOUBLE_EQ(roundHalfEven(2.6), 3);
}
