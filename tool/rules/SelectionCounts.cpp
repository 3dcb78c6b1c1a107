// Counting the selection by kind, layer, colour and text type, and asking the conversion's rule
// how many of those entities a table would change.
#include "tool/rules/SelectionCounts.h"

#include <algorithm>

#include "transfer/EntKinds.h"

namespace {

// Reads the store into compact classes, then answers later questions from those classes without
// touching the entities again. The constructor copies the text types' colours, tallies the simple
// kinds and the texts in rows of colours and the dimensions by a packed key, and turns each tally
// that is not 0 into one entry of classes_. onLayer_ is summed from these entries, while entities_
// comes from the list lengths. Changes applies the conversion's colour functions to one class;
// Changed and ChangedByLayer add up the classes it accepts. The results describe the store as it
// was at construction.
constexpr int Colours = TColourClass::OtherColour + 1;

// 0-356 stay; -1 and 400 both become 357. A table value that passed ColourRule is never 357, so
// any positive value changes a folded colour, just as it would change the number behind it.
std::int16_t FoldColour(int col) {
    return col >= 0 && col < TColourClass::OtherColour ? static_cast<std::int16_t>(col)
                                                       : TColourClass::OtherColour;
}

// Types 0-10 stay; -1 and 12 both become 11. NewTextLook keeps only types 1-10, so 11 turns into 0
// like the type it replaces.
std::int8_t FoldType(int cn) {
    return cn >= 0 && cn < TColourClass::OtherType ? static_cast<std::int8_t>(cn)
                                                   : TColourClass::OtherType;
}

// Must hold before LayerOf is used: group 1 with layer 16 would give 32, which is the index of
// group 2, layer 0.
bool OnTable(const TJwwEntAttr& att) {
    return att.LGrp >= 0 && att.LGrp <= 15 && att.Lay >= 0 && att.Lay <= 15;
}

int LayerOf(const TJwwEntAttr& att) { return att.LGrp * 16 + att.Lay; }

// Counts by row and colour, a row of all colours for each row that occurs: most drawings use a
// few layers, kinds and text types, so few rows are made and few are read back.
class TRowCounts {
public:
    explicit TRowCounts(int rows) : rowAt_(static_cast<size_t>(rows), -1) {}

    void Add(int row, int col) {
        // Holds an offset into pool_, not a pointer, so rows already made stay valid when the pool
        // grows. The caller must pass a folded colour: a larger one would be counted in another
        // row.
        int& at = rowAt_[static_cast<size_t>(row)];
        if (at < 0) {
            at = static_cast<int>(pool_.size());
            pool_.resize(pool_.size() + Colours);
        }
        ++pool_[static_cast<size_t>(at + col)];
    }
    // f(row, colour, count) for every count that is not 0, by row then colour.
    template <typename F>
    void ForEach(F&& f) const {
        for (size_t row = 0; row < rowAt_.size(); ++row) {
            if (rowAt_[row] < 0) continue;
            const int* counts = pool_.data() + rowAt_[row];
            for (int col = 0; col < Colours; ++col)
                if (counts[col] != 0) f(static_cast<int>(row), col, counts[col]);
        }
    }

private:
    std::vector<int> rowAt_;          // where each row starts in pool_, -1 before its first count
    std::vector<int> pool_;
};

// Dimensions: one 64-bit key per class (both parts), counted in a small open-addressing table
// (keys are never 0: see DimKey).
class TKeyCounts {
public:
    void Add(std::uint64_t key) {
        // Growing before the probe keeps the table at most half full, so the search below always
        // meets the key or a free slot. It also covers the empty table, whose size Slot cannot
        // mask with.
        if ((used_ + 1) * 2 > keys_.size()) Grow();
        size_t i = Slot(key);
        while (keys_[i] != 0 && keys_[i] != key) i = (i + 1) & (keys_.size() - 1);
        if (keys_[i] == 0) {
            keys_[i] = key;
            ++used_;
        }
        ++counts_[i];
    }
    template <typename F>
    void ForEach(F&& f) const {
        for (size_t i = 0; i < keys_.size(); ++i)
            if (keys_[i] != 0) f(keys_[i], counts_[i]);
    }

private:
    size_t Slot(std::uint64_t key) const {
        // The size is 256 or a doubling of it, so the mask acts as a remainder. The shift takes
        // higher bits of the product, because its lowest bits depend only on the lowest bits of
        // the key.
        return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & (keys_.size() - 1);
    }
    void Grow() {
        std::vector<std::uint64_t> keys(std::max<size_t>(keys_.size() * 2, 256));
        std::vector<int> counts(keys.size());
        // After the swaps the members are the new empty table and the locals hold the old entries
        // to be moved.
        keys.swap(keys_);
        counts.swap(counts_);
        used_ = 0;
        for (size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] == 0) continue;
            // The old keys are all different, so a free slot is enough and no key needs comparing.
            size_t j = Slot(keys[i]);
            while (keys_[j] != 0) j = (j + 1) & (keys_.size() - 1);
            keys_[j] = keys[i];
            counts_[j] = counts[i];
            ++used_;
        }
    }
    std::vector<std::uint64_t> keys_;
    std::vector<int> counts_;
    size_t used_ = 0;
};

// A dimension's part: layer (8 bits) | colour (9) | type (4).
std::uint64_t PartKey(const TJwwEntAttr& att, int cn) {
    // The part fills 21 bits; folding is what makes colour (at most 357) and type (at most 11)
    // fit. Layer 37, colour 5, type 3 gives 303104 + 80 + 3 = 303187.
    return static_cast<std::uint64_t>(LayerOf(att)) << 13 |
           static_cast<std::uint64_t>(FoldColour(att.Col)) << 4 |
           static_cast<std::uint64_t>(FoldType(cn));
}

// Both parts of a dimension, with a marker bit above them so that no key is 0.
std::uint64_t DimKey(const TJwwEntDim& d) {
    // The text part takes bits 0-20 and the line part bits 21-41. Key 0 marks a free slot in
    // TKeyCounts, and two parts of layer, colour and type 0 would otherwise produce it.
    return std::uint64_t{1} << 42 | PartKey(d.lin.att, 0) << 21 | PartKey(d.txt.att, d.txt.cn);
}

// The masks ignore everything above the lowest 21 bits, so the caller need not remove the other
// part or the marker bit.
void UnpackPart(std::uint64_t key, std::uint8_t& layer, std::int16_t& col, std::int8_t& cn) {
    layer = static_cast<std::uint8_t>(key >> 13 & 0xFF);
    col = static_cast<std::int16_t>(key >> 4 & 0x1FF);
    cn = static_cast<std::int8_t>(key & 0xF);
}

}  // namespace

TSelectionCounts::TSelectionCounts(const TJGdata& jg) {
    for (int k = 1; k <= 10; ++k) typeColour_[k] = jg.Mojisyu[k].mc;

    // Rows of kind and layer for the kinds whose class is layer and colour alone, of layer and
    // text type for texts.
    static constexpr TCountKind plainKinds[] = {TCountKind::Line,  TCountKind::Circle,
                                                TCountKind::Arc,   TCountKind::Point,
                                                TCountKind::Mark,  TCountKind::Solid};
    TRowCounts plain(static_cast<int>(std::size(plainKinds)) * 256);
    ForEachList(jg, [&](TEntKind kind, const auto& list, int n) {
        const auto slot = std::find(std::begin(plainKinds), std::end(plainKinds), KindRow(kind).count);
        if (slot == std::end(plainKinds)) return;   // texts and dimensions below; blocks not counted
        // Each kind owns 256 rows: an arc (slot 2) on layer 37 goes to row 549, which is split
        // again by / 256 and % 256 below.
        const int row = static_cast<int>(slot - std::begin(plainKinds)) * 256;
        list.ForEach(n, [&plain, row](const auto& e) {
            if (OnTable(e.att)) plain.Add(row + LayerOf(e.att), FoldColour(e.att.Col));
        });
        // Takes the whole list length, entities outside the table included, so the total can
        // exceed the sum of the class counts.
        entities_ += n;
    });

    constexpr int types = TColourClass::OtherType + 1;
    TRowCounts texts(256 * types);
    jg.EntText.ForEach(jg.EntTextN, [&texts](const TJwwEntText& t) {
        if (OnTable(t.att)) texts.Add(LayerOf(t.att) * types + FoldType(t.cn), FoldColour(t.att.Col));
    });
    TKeyCounts dims;
    jg.EntDim.ForEach(jg.EntDimN, [&dims](const TJwwEntDim& d) {
        if (OnTable(d.lin.att) && OnTable(d.txt.att)) dims.Add(DimKey(d));
    });
    entities_ += jg.EntTextN + jg.EntDimN;

    plain.ForEach([this](int row, int col, int n) {
        TColourClass c;
        c.kind = plainKinds[row / 256];
        c.layer = static_cast<std::uint8_t>(row % 256);
        c.col = static_cast<std::int16_t>(col);
        c.count = n;
        classes_.push_back(c);
    });
    texts.ForEach([this](int row, int col, int n) {
        TColourClass c;
        c.kind = TCountKind::Text;
        c.layer = static_cast<std::uint8_t>(row / types);
        c.cn = static_cast<std::int8_t>(row % types);
        c.col = static_cast<std::int16_t>(col);
        c.count = n;
        classes_.push_back(c);
    });
    dims.ForEach([this](std::uint64_t key, int n) {
        TColourClass c;
        c.kind = TCountKind::Dim;
        std::int8_t lineType;
        UnpackPart(key >> 21, c.layer, c.col, lineType);
        UnpackPart(key, c.layer2, c.col2, c.cn2);
        c.count = n;
        classes_.push_back(c);
    });
    for (const TColourClass& c : classes_)
        onLayer_[c.layer][static_cast<int>(c.kind)] += c.count;
}

int TSelectionCounts::TotalOnLayer(int layer) const {
    int n = 0;
    for (int k : onLayer_[layer]) n += k;
    return n;
}

bool TSelectionCounts::Changes(const TColourClass& c, const TTableValues& lay,
                               const TRecolourOptions& o) const {
    // Indexes without a range check, which holds for classes made by the constructor: layer 37 is
    // row 2, column 5.
    const auto value = [&lay](int layer) { return lay[layer / 16][layer % 16]; };
    const auto plainChanges = [&] { return NewColour(value(c.layer), c.col) != c.col; };
    const auto textChanges = [&](int layer, int col, int cn) {
        // NewTextLook asks for a type's colour only for types 1-10, so the folded type 11 never
        // reaches the array of 11.
        const TTextLook look = NewTextLook(value(layer), col, cn,
                                           [this](int type) { return typeColour_[type]; });
        return look.col != col || look.cn != cn;
    };
    switch (c.kind) {
    case TCountKind::Line:
    case TCountKind::Circle:
    case TCountKind::Arc: return plainChanges();
    case TCountKind::Point:
    case TCountKind::Mark: return Converts(TRecolourKind::Point, c.col, o) && plainChanges();
    case TCountKind::Text:
        return Converts(TRecolourKind::Text, c.col, o) && textChanges(c.layer, c.col, c.cn);
    case TCountKind::Dim:
        // A dimension counts once, whether one part changes or both.
        return Converts(TRecolourKind::DimLine, c.col, o) &&
               (plainChanges() || textChanges(c.layer2, c.col2, c.cn2));
    case TCountKind::Solid: return Converts(TRecolourKind::Solid, c.col, o) && plainChanges();
    case TCountKind::None: return false;
    }
    return false;
}

int TSelectionCounts::Changed(const TTableValues& lay, const TRecolourOptions& o) const {
    int n = 0;
    for (const TColourClass& c : classes_)
        if (Changes(c, lay, o)) n += c.count;
    return n;
}

std::array<int, 256> TSelectionCounts::ChangedByLayer(const TTableValues& lay,
                                                      const TRecolourOptions& o) const {
    std::array<int, 256> n{};
    for (const TColourClass& c : classes_)
        if (Changes(c, lay, o)) n[c.layer] += c.count;
    return n;
}
