// Operations on one bed-layer stack.
#include <gtest/gtest.h>

#include <vector>

#include "bed/mergestation.hpp"

namespace {

using namespace zephra;

// A stack of ld slots from (thickness, fractions, solids fraction) rows.
struct Layer {
    double z;
    std::vector<double> p;
    double eta;
};
BedStack make_stack(int ld, const std::vector<Layer>& layers) {
    const int nf = static_cast<int>(layers[0].p.size());
    BedStack s;
    s.size(ld, nf);
    for (int k = 1; k <= static_cast<int>(layers.size()); ++k) {
        s.z(k) = layers[k - 1].z;
        for (int m = 1; m <= nf; ++m) {
            s.p(k, m) = layers[k - 1].p[m - 1];
            s.e(k, m) = layers[k - 1].eta;
        }
    }
    s.count = static_cast<int>(layers.size());
    return s;
}
double content(const BedStack& s, int m) {
    double c = 0.0;
    for (int k = 1; k <= s.count; ++k) {
        double S = 0.0;
        for (int n = 1; n <= s.p.extent(2); ++n) S += s.p(k, n) * s.e(k, n);
        c += s.z(k) * S * s.p(k, m);
    }
    return c;
}
double thickness(const BedStack& s) {
    double t = 0.0;
    for (int k = 1; k <= s.count; ++k) t += s.z(k);
    return t;
}

TEST(Mergestation, ContentWeightedFractionsAndAdditiveThickness) {
    // 0.3 of class 1 (solids 0.5) into 0.1 of class 2 (solids 0.8):
    // contents 0.15 and 0.08.
    double p1[] = {1.0, 0.0}, e1[] = {0.5, 0.6}, p2[] = {0.0, 1.0}, e2[] = {0.7, 0.8};
    double dz2 = 0.1;
    int ierr = -1;
    mergestation(0.3, {p1, 1}, {e1, 1}, dz2, {p2, 1}, {e2, 1}, 2, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_DOUBLE_EQ(dz2, 0.4);
    EXPECT_NEAR(p2[0], 0.15 / 0.23, 1e-12);
    EXPECT_NEAR(p2[1], 0.08 / 0.23, 1e-12);
    EXPECT_NEAR(e2[0], 0.5, 1e-12);
    EXPECT_NEAR(e2[1], 0.8, 1e-12);

    // A class absent from both sides: the thickness-weighted solids fraction.
    double q1[] = {1.0, 0.0}, f1[] = {0.5, 0.2}, q2[] = {1.0, 0.0}, f2[] = {0.5, 0.6};
    double dz = 0.3;
    mergestation(0.1, {q1, 1}, {f1, 1}, dz, {q2, 1}, {f2, 1}, 2, ierr);
    EXPECT_NEAR(f2[1], (0.1 * 0.2 + 0.3 * 0.6) / 0.4, 1e-12);

    // Two sides of no thickness: refused, nothing changed.
    double z0 = 0.5e-10;
    mergestation(0.4e-10, {q1, 1}, {f1, 1}, z0, {q2, 1}, {f2, 1}, 2, ierr);
    EXPECT_EQ(ierr, 1);
    EXPECT_EQ(z0, 0.5e-10);
}

// With equal solids fractions every operation keeps each class's content
// and the total thickness.
TEST(StackOperations, ConserveClassContents) {
    const std::vector<Layer> base{{0.2, {0.7, 0.2, 0.1}, 0.6},
                                  {0.05, {0.1, 0.3, 0.6}, 0.6},
                                  {0.4, {0.12, 0.28, 0.6}, 0.6},
                                  {2.0, {0.3, 0.3, 0.4}, 0.6}};
    double pn[] = {0.5, 0.25, 0.25}, en[] = {0.6, 0.6, 0.6};
    struct Op {
        const char* what;
        int kind;   // 0 create, 1 remove, 2 filter
        int n;      // position (create, remove) or maximum count (filter)
        double dz;  // created thickness
        int ld;     // layer capacity
        int count;  // expected count afterwards
    };
    const Op ops[] = {{"insert at top", 0, 1, 0.3, 6, 5},
                      {"insert above bottom", 0, 4, 0.3, 6, 5},
                      {"thin material merged", 0, 2, 0.01, 6, 4},
                      {"full stack merges", 0, 2, 0.3, 4, 4},
                      {"remove top", 1, 1, 0, 6, 3},
                      {"remove above bottom", 1, 3, 0, 6, 3},
                      {"filter to 3", 2, 3, 0, 6, 3}};
    for (const Op& op : ops) {
        BedStack s = make_stack(op.ld, base);
        double before[3], added = 0.0;
        for (int m = 1; m <= 3; ++m) before[m - 1] = content(s, m);
        const double t0 = thickness(s);
        int ierr = -1;
        if (op.kind == 0) {
            create_layer(op.n, op.dz, {pn, 1}, {en, 1}, s.z, s.p, s.e, 0.02, op.ld, s.count, 3,
                         ierr);
            added = op.dz;
        } else if (op.kind == 1) {
            remove_layer(op.n, s.z, s.p, s.e, op.ld, s.count, 3, ierr);
        } else {
            filter_layers(s.z, s.p, s.e, 0.0, op.ld, s.count, 3, ierr, op.n);
        }
        EXPECT_EQ(ierr, 0) << op.what;
        EXPECT_EQ(s.count, op.count) << op.what;
        EXPECT_NEAR(thickness(s), t0 + added, 1e-12) << op.what;
        for (int m = 1; m <= 3; ++m)
            EXPECT_NEAR(content(s, m), before[m - 1] + added * 0.6 * pn[m - 1], 1e-12)
                << op.what << " class " << m;
    }
}

TEST(StackOperations, RefusalsAndChoices) {
    const std::vector<Layer> base{{0.2, {0.5, 0.5}, 0.6},
                                  {0.3, {0.6, 0.4}, 0.6},
                                  {0.4, {0.7, 0.3}, 0.6},
                                  {1.0, {0.0, 1.0}, 0.6}};
    double pn[] = {0.5, 0.5}, en[] = {0.6, 0.6};
    int ierr = 0;

    // Below the bottom: refused, stack unchanged.
    BedStack s = make_stack(6, base);
    create_layer(5, 0.3, {pn, 1}, {en, 1}, s.z, s.p, s.e, 0.02, 6, s.count, 2, ierr);
    EXPECT_EQ(ierr, 1);
    EXPECT_EQ(s.count, 4);
    EXPECT_EQ(s.z(4), 1.0);
    // The bottom layer cannot be removed.
    remove_layer(4, s.z, s.p, s.e, 6, s.count, 2, ierr);
    EXPECT_EQ(ierr, 1);
    EXPECT_EQ(s.count, 4);
    EXPECT_EQ(s.z(3), 0.4);

    // Within the limit filter_layers leaves even the error flag alone.
    ierr = 7;
    filter_layers(s.z, s.p, s.e, 0.0, 6, s.count, 2, ierr, 4);
    EXPECT_EQ(ierr, 7);
    EXPECT_EQ(s.count, 4);
    // Pairs (1,2) and (2,3) differ equally (0.2): the upper pair merges,
    // the pair with the bottom layer never does.
    filter_layers(s.z, s.p, s.e, 0.0, 6, s.count, 2, ierr, 3);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(s.count, 3);
    EXPECT_DOUBLE_EQ(s.z(1), 0.5);
    EXPECT_DOUBLE_EQ(s.z(2), 0.4);
    EXPECT_NEAR(s.p(1, 1), (0.2 * 0.5 + 0.3 * 0.6) / 0.5, 1e-12);
}

}  // namespace
