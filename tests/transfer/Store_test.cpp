// The drawing store: defaults of a fresh store, the growth rule, the order index, attributes.
#include "transfer/JwwGaibu.h"

#include <gtest/gtest.h>

#include "tests/TestUtil.h"

using testutil::U;

// Exercises TJGdata directly through its public fields, with a new store in each test, so the
// tests share no state and can run in whatever order. An entity is stored in two steps: SetEntNo
// adds its kind and index to the order index EntNo, then Append takes the next slot in that kind's
// list and raises the count passed to it. SetEntAttr fills the new record from the working
// attributes, the w_ fields. The tests pin the defaults, this storing path, the growth of the
// lists and what DataInit resets.
TEST(Store, FreshStoreHasEveryDefault) {
    TJGdata d;
    // Working attributes.
    for (bool f : {d.w_FlgLGrp, d.w_FlgLay, d.w_FlgCol, d.w_FlgLtp, d.w_FlgWid, d.w_FlgMjs,
                   d.w_FlgMbs, d.w_FlgFont, d.w_FlgPCol, d.w_FlgSCol})
        EXPECT_TRUE(f);
    EXPECT_EQ(d.w_IPNo, 0);
    EXPECT_EQ(d.w_LGrp, 0);
    EXPECT_EQ(d.w_Lay, 0);
    EXPECT_EQ(d.w_Col, 1);
    EXPECT_EQ(d.w_Ltp, 1);
    EXPECT_EQ(d.w_Wid, 0);
    EXPECT_EQ(d.w_Mjs, 1);
    EXPECT_EQ(d.w_MjsW, 2.0);
    EXPECT_EQ(d.w_MjsH, 2.0);
    EXPECT_EQ(d.w_MjsD, 0.0);
    EXPECT_EQ(d.w_MjsC, 1);
    EXPECT_EQ(d.w_Mbs, 0);
    EXPECT_EQ(d.w_Font, U("<ＭＳ ゴシック>"));
    EXPECT_EQ(d.w_Font.size(), 9u);   // full-width MS, a half-width blank, four kana, brackets
    EXPECT_EQ(d.w_Attr, 0);
    EXPECT_EQ(d.w_CrvNo, 0);
    EXPECT_FALSE(d.w_CrvFl);
    EXPECT_FALSE(d.w_DimFl);
    EXPECT_EQ(d.w_PtCol, 1);
    EXPECT_EQ(d.w_SlCol, 0);

    // Drawing settings.
    EXPECT_FALSE(d.MojiCode);
    EXPECT_EQ(d.Jikukaku, 0.0);
    EXPECT_TRUE(d.ZumenFile.empty());
    for (double s : d.LGrpScale) EXPECT_EQ(s, 1.0);
    EXPECT_EQ(d.ZumenXsize, 1189.0);
    EXPECT_EQ(d.ZumenYsize, 841.0);
    // The entries checked are numbered from 1, so slot 0 is not looked at.
    for (int k = 1; k <= 10; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(d.Mojisyu[k].mw, 3.0);
        EXPECT_EQ(d.Mojisyu[k].mh, 3.0);
        EXPECT_EQ(d.Mojisyu[k].md, 0.0);
        EXPECT_EQ(d.Mojisyu[k].mc, 2);
    }
    for (int v : d.RGB) EXPECT_EQ(v, 0);
    EXPECT_FALSE(d.Zusun);
    EXPECT_EQ(d.AreaX1 + d.AreaY1 + d.AreaX2 + d.AreaY2, 0.0);

    // Current settings.
    EXPECT_EQ(d.CurLGrp, 0);
    EXPECT_EQ(d.CurLay, 0);
    EXPECT_EQ(d.CurCol, 1);
    EXPECT_EQ(d.CurLtp, 1);
    EXPECT_EQ(d.CurWid, 0);
    EXPECT_EQ(d.CurMjs, 1);
    EXPECT_EQ(d.CurMjsW, 2.0);
    EXPECT_EQ(d.CurMjsH, 2.0);
    EXPECT_EQ(d.CurMjsD, 0.0);
    EXPECT_EQ(d.CurMjsC, 1);
    EXPECT_TRUE(d.CurFont.empty());

    // Fixed-length tables, cleared.
    ASSERT_EQ(d.IPoints.size(), 100u);
    for (const TJwwIndPoint& p : d.IPoints) EXPECT_FALSE(p.flg);
    EXPECT_EQ(d.IPointN, 0);
    EXPECT_FALSE(d.WidF);
    // Comparing whole vectors checks the length and the contents at once: 16 groups, and 256
    // layers.
    EXPECT_EQ(d.LGrpStat, std::vector<int>(16, 0));
    EXPECT_EQ(d.LGrpName, std::vector<UnicodeString>(16));
    EXPECT_EQ(d.LayStat, std::vector<int>(256, 0));
    EXPECT_EQ(d.LayName, std::vector<UnicodeString>(256));

    // Lists empty, counts zero.
    for (int c : {d.EntN, d.EntLineN, d.EntCircN, d.EntArcN, d.EntTextN, d.EntPntN, d.EntMarkN,
                  d.EntDimN, d.EntBlkN, d.EntSld2N, d.EntSld3N, d.EntSld4N, d.EntSldCN, d.EntSldEN,
                  d.EntSldON, d.EntSldGN, d.t_MemN, d.t_PLineN, d.aCol, d.aSCol})
        EXPECT_EQ(c, 0);
    // Length counts the slots made ready, not the entries in use, so 0 here means that no block
    // exists before the first Append.
    EXPECT_EQ(d.EntNo.Length(), 0);
    EXPECT_EQ(d.EntLine.Length(), 0);
    EXPECT_TRUE(d.t_PLine.empty());
}

// The default record is not all zero: it runs from (0,0) to (1,0) and carries colour 1 and line
// type 1, so it has a length and a direction even when no dimension has been stored.
TEST(Store, DimensionLineBeforeAnyDimensionRunsFromOriginToOne) {
    TJGdata d;
    const TJwwEntLine& l = d.EntSunLine;
    EXPECT_EQ(l.att.IPNo, 0);
    EXPECT_EQ(l.att.LGrp, 0);
    EXPECT_EQ(l.att.Lay, 0);
    EXPECT_EQ(l.att.Col, 1);
    EXPECT_EQ(l.att.Ltp, 1);
    EXPECT_EQ(l.att.Wid, 0);
    EXPECT_EQ(l.att.Attr, 0);
    EXPECT_EQ(l.CrvNo, 0);
    EXPECT_EQ(l.x1, 0.0);
    EXPECT_EQ(l.y1, 0.0);
    EXPECT_EQ(l.x2, 1.0);
    EXPECT_EQ(l.y2, 0.0);
}

// RGB has to outlive a reset, so two entries far apart are set first. The order index and the line
// list each get one entry, to show that counts and lengths both return to 0.
TEST(Store, DataInitLeavesTheRgbTableAloneAndResetsTheRest) {
    TJGdata d;
    d.RGB[0] = 255;
    d.RGB[355] = 7;
    d.w_Col = 5;
    d.SetEntNo(1, 0);
    d.EntLine.Append(d.EntLineN);
    d.DataInit();
    EXPECT_EQ(d.RGB[0], 255);
    EXPECT_EQ(d.RGB[355], 7);
    EXPECT_EQ(d.w_Col, 1);
    EXPECT_EQ(d.EntN, 0);
    EXPECT_EQ(d.EntLineN, 0);
    EXPECT_EQ(d.EntNo.Length(), 0);
    EXPECT_EQ(d.EntLine.Length(), 0);
}

// The length is the count rounded up to the next thousand: 1000 entries still fit in 1000 slots,
// while entry 1001 brings the length to 2000.
TEST(Store, ListsGrowInBlocksOfAThousandZeroFilledEntries) {
    struct Case { int entries; int length; };
    const Case cases[] = {{1, 1000}, {999, 1000}, {1000, 1000}, {1001, 2000}, {2000, 2000}, {2001, 3000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        TJGdata d;
        for (int i = 0; i < c.entries; ++i) {
            // SetEntNo must come before Append: it takes EntLineN while that is still the index of
            // the slot about to be filled. After Append the stored index would be one too high.
            d.SetEntNo(1, d.EntLineN);
            // Values start at 1, so a used slot is never all zero and leftovers would show in the
            // second pass.
            d.EntLine.Append(d.EntLineN).x1 = i + 1;
        }
        EXPECT_EQ(d.EntN, c.entries);
        EXPECT_EQ(d.EntLineN, c.entries);
        EXPECT_EQ(d.EntNo.Length(), c.length);
        EXPECT_EQ(d.EntLine.Length(), c.length);
        EXPECT_EQ(d.EntLine[c.entries - 1].x1, c.entries);
        // Entries appended behind the count are zero-filled, also where the count was lowered
        // and an entry is appended again over one that was filled.
        d.EntLineN = c.entries / 2;
        // With 1001 entries this runs from 500 to 1999: slots 500 to 1000 held data, the rest were
        // never used. Stopping at the length keeps the pass inside the existing blocks.
        for (int i = c.entries / 2; i < c.length; ++i) {
            const TJwwEntLine& e = d.EntLine.Append(d.EntLineN);
            // Append returns the slot itself, at the index the count had before the call.
            ASSERT_EQ(&e, &d.EntLine[i]);
            ASSERT_TRUE(e == TJwwEntLine{}) << i;
        }
    }
}

// A text list appended again from a count of 0: every entry zero-filled, its strings empty, and the
// blocks the same.
TEST(Store, ARewoundListIsZeroFilledAgainAsItIsAppended) {
    TJGdata d;
    for (int i = 0; i < 1500; ++i) d.EntText.Append(d.EntTextN).st = u"a text longer than the short-string buffer";
    const TJwwEntText* first = &d.EntText[0];
    d.EntTextN = 0;
    EXPECT_EQ(d.EntTextN, 0);
    // The first 1500 calls reuse filled slots, the next 500 finish the second block and the last
    // 100 open a third, hence the length of 3000.
    for (int i = 0; i < 2100; ++i) ASSERT_TRUE(d.EntText.Append(d.EntTextN) == TJwwEntText{}) << i;
    EXPECT_EQ(&d.EntText[0], first);
    EXPECT_EQ(d.EntText.Length(), 3000);
}

// A reference from Append must stay valid while more entries are added; here it is held while the
// list grows to 2501 entries, over three blocks.
TEST(Store, EntriesStayInPlaceWhileTheListGrows) {
    TJGdata d;
    TJwwEntLine& first = d.EntLine.Append(d.EntLineN);
    first.x1 = 42;
    for (int i = 0; i < 2500; ++i) d.EntLine.Append(d.EntLineN);
    EXPECT_EQ(&first, &d.EntLine[0]);
    EXPECT_EQ(first.x1, 42.0);
}

// Indexes run separately for each kind, so the circle gets 0 although a line was stored before it,
// and the second line gets 1.
TEST(Store, OrderIndexKeepsKindAndIndexInStoringOrder) {
    TJGdata d;
    auto line = [&] { d.SetEntNo(1, d.EntLineN); d.SetEntAttr(d.EntLine.Append(d.EntLineN).att); };
    auto circle = [&] { d.SetEntNo(2, d.EntCircN); d.SetEntAttr(d.EntCirc.Append(d.EntCircN).att); };
    line();
    circle();
    line();
    ASSERT_EQ(d.EntN, 3);
    EXPECT_EQ(d.EntNo[0].yn, 1);
    EXPECT_EQ(d.EntNo[0].no, 0);
    EXPECT_EQ(d.EntNo[1].yn, 2);
    EXPECT_EQ(d.EntNo[1].no, 0);
    EXPECT_EQ(d.EntNo[2].yn, 1);
    EXPECT_EQ(d.EntNo[2].no, 1);
}

TEST(Store, SetEntAttrTakesTheWorkingAttributesInForceNow) {
    TJGdata d;
    TJwwEntAttr before;
    d.SetEntAttr(before);
    EXPECT_EQ(before.Col, 1);
    EXPECT_EQ(before.Ltp, 1);

    // Each attribute gets a different value, so two fields swapped in SetEntAttr or CopyEntAttr
    // would fail the checks below.
    d.w_IPNo = 3;
    d.w_LGrp = 15;
    d.w_Lay = 14;
    d.w_Col = 101;
    d.w_Ltp = -2;
    d.w_Wid = 7;
    d.w_Attr = 17;
    TJwwEntAttr after;
    d.SetEntAttr(after);
    EXPECT_EQ(after.IPNo, 3);
    EXPECT_EQ(after.LGrp, 15);
    EXPECT_EQ(after.Lay, 14);
    EXPECT_EQ(after.Col, 101);
    EXPECT_EQ(after.Ltp, -2);
    EXPECT_EQ(after.Wid, 7);
    EXPECT_EQ(after.Attr, 17);
    // Earlier records keep what they took.
    EXPECT_EQ(before.Col, 1);
    EXPECT_EQ(before.LGrp, 0);

    TJwwEntAttr copy;
    // The destination comes first; the call needs no store.
    TJGdata::CopyEntAttr(copy, after);
    EXPECT_EQ(copy.IPNo, 3);
    EXPECT_EQ(copy.LGrp, 15);
    EXPECT_EQ(copy.Lay, 14);
    EXPECT_EQ(copy.Col, 101);
    EXPECT_EQ(copy.Ltp, -2);
    EXPECT_EQ(copy.Wid, 7);
    EXPECT_EQ(copy.Attr, 17);
}
