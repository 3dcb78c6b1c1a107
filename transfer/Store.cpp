// The drawing store's life cycle: defaults, release, and the steps every entity filler shares.
#include "transfer/JwwGaibu.h"

#include "helpers/TextFile.h"
#include "transfer/EntKinds.h"

TJGdata::TJGdata() {
    // RGB is zero from its member initialiser; DataInit leaves that table alone.
    DataInit();
}

TJGdata::~TJGdata() {
    DataFree();
}

void TJGdata::DataInit() {
    // Working attributes: every flag set ("no line of this attribute handled yet") and every
    // value at its default, which is what the writer resets to as well; then the ones it keeps.
    S_Init();
    w_IPNo = 0;
    w_Attr = 0;
    w_CrvNo = 0;
    w_CrvFl = false;
    w_DimFl = false;

    // Drawing settings.
    MojiCode = false;
    Jikukaku = 0.0;
    ZumenFile.clear();
    for (double& s : LGrpScale) s = 1.0;
    ZumenXsize = 1189.0;
    ZumenYsize = 841.0;
    Mojisyu[0] = TJwwMojisyu{};
    for (int k = 1; k <= 10; ++k) Mojisyu[k] = TJwwMojisyu{3.0, 3.0, 0.0, 2};
    Zusun = false;
    AreaX1 = AreaY1 = AreaX2 = AreaY2 = 0.0;

    // Current settings.
    CurLGrp = 0;
    CurLay = 0;
    CurCol = 1;
    CurLtp = 1;
    CurWid = 0;
    CurMjs = 1;
    CurMjsW = 2.0;
    CurMjsH = 2.0;
    CurMjsD = 0.0;
    CurMjsC = 1;
    CurFont.clear();

    // Indicated points and layer tables: fixed lengths, cleared entries.
    IPoints.assign(100, TJwwIndPoint{});
    IPointN = 0;
    WidF = false;
    LGrpStat.assign(16, 0);
    LGrpName.assign(16, UnicodeString());
    LayStat.assign(256, 0);
    LayName.assign(256, UnicodeString());
    LGrpStatRead.reset();
    LayStatRead.reset();

    // Entities: all lists empty, all counts 0.
    EntN = 0;
    ForEachList(*this, [](TEntKind, auto&, int& count) { count = 0; });
    FreeEntities();

    // The line part of a dimension before any has been read: colour 1, line type 1, (0,0)-(1,0).
    EntSunLine = TJwwEntLine{};
    EntSunLine.att.Col = 1;
    EntSunLine.att.Ltp = 1;
    EntSunLine.x2 = 1.0;
    sunLineWaiting_ = false;

    // Writer buffers and display colours.
    t_Mem = TOutBuffer{};
    tempOut_.reset();                  // deletes a temporary file begun
    t_PLineN = 0;
    t_PLine.clear();
    aCol = 0;
    aSCol = 0;
}

void TJGdata::SetTextType(TJwwEntText& t, int no) const {
    t.no = no;
    t.cc = w_Mbs;
    t.cn = w_Mjs;
    if (t.cn >= 1 && t.cn <= 10) {
        const TJwwMojisyu& m = Mojisyu[t.cn];
        t.mw = m.mw;
        t.mh = m.mh;
        t.md = m.md;
        t.att.Col = m.mc;
    } else {
        t.mw = w_MjsW;
        t.mh = w_MjsH;
        t.md = w_MjsD;
        t.att.Col = w_MjsC;
    }
}

void TJGdata::DataFree() {
    // Release the memory, not just the counts: swap with empty containers.
    std::vector<int>().swap(LGrpStat);
    std::vector<UnicodeString>().swap(LGrpName);
    std::vector<int>().swap(LayStat);
    std::vector<UnicodeString>().swap(LayName);
    std::vector<TJwwIndPoint>().swap(IPoints);
    FreeEntities();
    t_Mem = TOutBuffer{};
    tempOut_.reset();                  // deletes a temporary file begun
    std::vector<TJwwPLine>().swap(t_PLine);
}

void TJGdata::FreeEntities() {
    EntNo.Clear();
    ForEachList(*this, [](TEntKind, auto& list, int) { list.Clear(); });
}

void TJGdata::SetEntNo(int a_yn, int a_no) {
    TJwwEntNo& e = EntNo.Append(EntN);
    e.yn = a_yn;
    e.no = a_no;
}

void TJGdata::SetEntAttr(TJwwEntAttr& at) const {
    at.IPNo = w_IPNo;
    at.LGrp = w_LGrp;
    at.Lay = w_Lay;
    at.Col = w_Col;
    at.Ltp = w_Ltp;
    at.Wid = w_Wid;
    at.Attr = w_Attr;
}

void TJGdata::CopyEntAttr(TJwwEntAttr& a1, const TJwwEntAttr& a2) {
    a1 = a2;
}
