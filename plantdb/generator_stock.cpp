// Pallets and lots: the bulk of the demo plant, drawn from the seeded random source.
#include <algorithm>

#include "plantdb/generator_parts.h"

namespace plantdb::detail {

namespace {

constexpr std::int64_t kFirstPallet = 10001;
constexpr std::int64_t kFirstLot = 1000001;
constexpr int kMaxAge = 120;  // days between production and the reference day

struct PalletPlan {
    char status;
    int lots;
    bool shipped;  // every lot shipped; the pallet has left its address
};

// Seven in ten pallets are complete, two incomplete (half full or more), one open (up to a
// third full, possibly empty). A complete pallet holds 7/6 of the average, so that the average
// over all pallets comes out at about lotsPerPallet.
PalletPlan planPallet(SplitMix64& rng, int lotsPerPallet) {
    const int capacity = std::max(1, (lotsPerPallet * 7 + 3) / 6);
    const auto roll = rng.below(100);
    if (roll < 70) return {'C', capacity, rng.chance(5)};
    if (roll < 90) {
        const int half = std::max(1, capacity / 2);
        const int lots = half + static_cast<int>(rng.below(std::max(1, capacity - half)));
        return {'I', std::min(lots, std::max(1, capacity - 1)), false};
    }
    return {'A', static_cast<int>(rng.below(static_cast<std::uint64_t>(capacity / 3 + 1))), false};
}

// An address in a chamber chosen by the chambers' shares, or none when that chamber is full.
std::optional<std::int64_t> allocateAddress(SplitMix64& rng, std::vector<ChamberSlots>& chambers,
                                            int totalShare) {
    auto pick = static_cast<int>(rng.below(static_cast<std::uint64_t>(totalShare)));
    for (ChamberSlots& chamber : chambers) {
        if (pick >= chamber.share) {
            pick -= chamber.share;
            continue;
        }
        if (rng.chance(15)) ++chamber.next;  // leave an address free now and then
        if (chamber.next >= chamber.addressIds.size()) return std::nullopt;
        return chamber.addressIds[chamber.next++];
    }
    return std::nullopt;
}

// Kilograms with 3 decimals, from a range in grams.
double kilograms(SplitMix64& rng, int minGrams, int maxGrams) {
    return static_cast<double>(rng.between(minGrams, maxGrams)) / 1000.0;
}

}  // namespace

void insertStock(PlantWriter& writer, const GeneratorOptions& options, PlantLayout& layout,
                 SplitMix64& rng, GenerationSummary& summary) {
    const auto palletSink = writer.table(
        "PALLET", {"ID_PALLET", "SEQUENCIAL_PRODUTO", "ID_ENDERECO_ALMOXARIFADO", "SITUACAO"});
    const auto lotSink =
        writer.table("LOTE_ENTRADA", {"ID_LOTE", "ID_PALLET", "QUANTIDADE", "PESO", "TARA_TOTAL",
                                      "DATA_PRODUCAO", "DATA_VALIDADE", "EXPEDIDO", "CANCELADO"});
    RowSink& pallet = *palletSink;
    RowSink& lot = *lotSink;
    int totalShare = 0;
    for (const ChamberSlots& chamber : layout.chambers) totalShare += chamber.share;

    std::int64_t lotId = kFirstLot;
    for (int p = 0; p < options.pallets; ++p) {
        const std::int64_t palletId = kFirstPallet + p;
        const ProductSlot& product = layout.products[rng.below(layout.products.size())];
        const PalletPlan plan = planPallet(rng, options.lotsPerPallet);
        std::optional<std::int64_t> address;
        if (!plan.shipped && !rng.chance(6))
            address = allocateAddress(rng, layout.chambers, totalShare);

        pallet.bind(1, palletId).bind(2, product.sequencial);
        if (address) pallet.bind(3, *address);
        pallet.bind(4, std::string_view(&plan.status, 1));
        pallet.run();
        ++summary.pallets;

        // A pallet is filled in up to three production runs on consecutive days; the lots of a
        // run share their production and validity date-times.
        const int runs = 1 + static_cast<int>(rng.below(3));
        const std::int64_t firstDay = options.referenceDay - rng.between(0, kMaxAge);
        std::int64_t minutes = 0;
        int run = -1;
        for (int j = 0; j < plan.lots; ++j) {
            const int lotRun = j * runs / plan.lots;
            if (lotRun != run) {
                run = lotRun;
                minutes = rng.between(6 * 60, 22 * 60);  // 06:00 to 22:00
            }
            const double produced =
                static_cast<double>(firstDay - run) + static_cast<double>(minutes) / 1440.0;
            const bool shipped = plan.shipped || rng.chance(2);
            const bool cancelled = !shipped && rng.chance(1);

            lot.bind(1, lotId++).bind(2, palletId);
            if (!rng.chance(1)) lot.bind(3, rng.between(1, 24));
            lot.bind(4, kilograms(rng, 15000, 30000)).bind(5, kilograms(rng, 600, 1500));
            lot.bindDate(6, produced).bindDate(7, produced + product.shelfLifeDays);
            lot.bind(8, std::int64_t{shipped}).bind(9, std::int64_t{cancelled});
            lot.run();
            ++summary.lots;
        }
    }
}

}  // namespace plantdb::detail
