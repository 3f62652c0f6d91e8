// Fixed master data of the demo plant. Only the number of addresses depends on the options.
#include <array>
#include <string>

#include "plantdb/generator_parts.h"
#include "plantdb/logo_bitmap.h"

namespace plantdb::detail {

namespace {

// Decides what insertCompanies binds as LOGOTIPO: a generated bitmap, nothing, or a few bytes that
// do not form a picture.
enum class Logo { Picture, None, NotAPicture };

struct CompanyDef {
    std::int64_t code;
    const char* name;
    Logo logo;
    // Read only for Logo::Picture; the other companies leave them at their defaults.
    Rgb primary, accent;
};

// The warehouses below refer to these codes, so a code changed here must change there too.
constexpr std::array kCompanies{
    CompanyDef{1, "Frigorífico Boa Esperança Ltda", Logo::Picture, {0, 0, 128}, {200, 16, 46}},
    CompanyDef{2, "Frigorífico Vale do Sul S/A", Logo::None, {}, {}},
    CompanyDef{3, "Comercial de Carnes Serra Azul Ltda", Logo::NotAPicture, {}, {}},
    CompanyDef{10, "Entreposto Frio Norte Ltda", Logo::Picture, {0, 90, 50}, {212, 160, 23}},
};

struct WarehouseDef {
    std::int64_t code;
    const char* description;  // nullptr: NULL
    std::int64_t company;     // 0: shared warehouse without company
};

// Chambers refer to these codes. Warehouse 8 belongs to no chamber, and warehouse 7 has one
// although it has no company.
constexpr std::array kWarehouses{
    WarehouseDef{1, "Almoxarifado Central", 1}, WarehouseDef{2, "Estoque de Congelados", 1},
    WarehouseDef{3, "Almoxarifado Central", 2}, WarehouseDef{4, "Estoque de Resfriados", 2},
    WarehouseDef{5, "Almoxarifado Geral", 3},   WarehouseDef{6, "Depósito Filial Norte", 10},
    WarehouseDef{7, "Armazém de Terceiros", 0}, WarehouseDef{8, nullptr, 2},
};

// Changes only how address descriptions are written; the format stored with the chamber stays the
// same.
enum class Writing { Plain, Spaced, LowerCaseStreet };

struct ChamberDef {
    std::int64_t id;
    std::int64_t code;
    const char* description;  // nullptr: NULL
    bool active;
    // Parts separated by '-': RUA is the street, COLUNA the column, and whatever else is written
    // as the level.
    const char* format;
    // The first entry must be set. With two entries, the streets alternate between them.
    std::array<std::int64_t, 2> warehouses;  // 0: unused
    // Weight of the chamber, used both for its number of addresses and for drawing a pallet's
    // chamber. The shares add up to 100 at present, but the code sums them itself.
    int share;
    Writing writing;
};

// Chamber ids differ from chamber codes on purpose: joins that mix them up show at once.
constexpr std::array kChambers{
    ChamberDef{
        11, 1, "Câmara 01 - Resfriados", true, "RUA-COLUNA-NIVEL", {1, 0}, 24, Writing::Plain},
    ChamberDef{
        12, 2, "Câmara 02 - Congelados", true, "RUA-COLUNA-NIVEL", {2, 1}, 24, Writing::Plain},
    ChamberDef{
        13, 3, "Câmara 03 - Estocagem", true, "RUA-NIVEL-COLUNA", {3, 4}, 16, Writing::Spaced},
    ChamberDef{14,
               4,
               "Câmara 04 - Miúdos",
               true,
               "NIVEL-RUA-COLUNA",
               {5, 0},
               10,
               Writing::LowerCaseStreet},
    ChamberDef{15, 5, "Câmara 05 - Expedição", true, "RUA-NIVEL", {6, 0}, 10, Writing::Plain},
    ChamberDef{16, 6, "Câmara 06 - Terceiros", true, "RUA-COLUNA-NIVEL", {7, 0}, 8, Writing::Plain},
    ChamberDef{
        17, 8, "Câmara 08 - Desativada", false, "RUA-COLUNA-NIVEL", {1, 0}, 5, Writing::Plain},
    ChamberDef{18, 9, nullptr, false, "COLUNA-NIVEL-RUA", {3, 0}, 3, Writing::Plain},
};

// The order matters: the position gives the product code, 1001 for the first cut and 1028 for the
// last, and the leading entries also get a frozen variant.
constexpr std::array kCuts{
    "Picanha Maturada",
    "Coxão Mole",
    "Coxão Duro",
    "Músculo",
    "Acém",
    "Fraldinha",
    "Alcatra",
    "Contrafilé",
    "Filé Mignon",
    "Maminha",
    "Patinho",
    "Cupim",
    "Costela Janela",
    "Paleta",
    "Lagarto",
    "Peito",
    "Capa de Filé",
    "Aba de Filé",
    "Miolo da Paleta",
    "Ponta de Agulha",
    "Fígado",
    "Coração",
    "Língua",
    "Rabada",
    "Bucho",
    "Carne Moída",
    "Sebo Industrial",
    "Ossobuco",
};
// Must not exceed the size of kCuts, which is indexed up to this count.
constexpr int kFrozenCuts = 12;  // the first cuts are also sold frozen
constexpr int kProductsWithoutName = 3;
// Added to the production date of a lot to get its validity date.
constexpr int kChilledShelfLife = 45;  // days
constexpr int kFrozenShelfLife = 365;

constexpr int kLevels = 5;    // levels per column
constexpr int kColumns = 20;  // columns per street

// Returns the codes in table order; insertCredentials grants all of them to a user who lists no
// companies.
std::vector<std::int64_t> insertCompanies(PlantWriter& writer, GenerationSummary& summary) {
    const auto insert = writer.table("EMPRESA", {"CODIGO_EMPRESA", "RAZAO_SOCIAL", "LOGOTIPO"});
    std::vector<std::int64_t> codes;
    // Starts like a bitmap and stops inside its header: not a picture any loader accepts.
    static constexpr std::uint8_t kNotAPicture[] = {'B', 'M', 0x36, 0x10, 0,   0,   0,
                                                    0,   'L', 'O',  'G',  'O', '?', '?'};
    for (const CompanyDef& company : kCompanies) {
        insert->bind(1, company.code).bind(2, std::string_view(company.name));
        if (company.logo == Logo::Picture) {
            // At 96 by 48 pixels, a row takes 288 bytes and the whole file 54 + 288 * 48 = 13878
            // bytes.
            const auto bmp = makeLogoBitmap(96, 48, company.primary, company.accent);
            insert->bindBlob(3, bmp.data(), static_cast<int>(bmp.size()));
        } else if (company.logo == Logo::NotAPicture) {
            insert->bindBlob(3, kNotAPicture, sizeof kNotAPicture);
        }
        insert->run();
        codes.push_back(company.code);
        ++summary.companies;
    }
    return codes;
}

// A null description or company 0 is left unbound, which stores NULL.
void insertWarehouses(PlantWriter& writer) {
    const auto insert =
        writer.table("ALMOXARIFADO", {"CODIGO_ALMOXARIFADO", "DESCRICAO", "CODIGO_EMPRESA"});
    for (const WarehouseDef& warehouse : kWarehouses) {
        insert->bind(1, warehouse.code);
        if (warehouse.description) insert->bind(2, std::string_view(warehouse.description));
        if (warehouse.company) insert->bind(3, warehouse.company);
        insert->run();
    }
}

// Street names A..Z, AA..ZZ, AAA... (bijective base 26).
std::string streetName(std::int64_t index) {
    std::string name;
    // Each round puts the last remaining letter in front. Index 26 becomes 27: 26 % 26 gives 'A',
    // 26 / 26 leaves 1, which gives another 'A', hence "AA". Index 25 ends after one round with
    // 'Z'.
    for (++index; index > 0; index = (index - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (index - 1) % 26));
    return name;
}

// Expects a value of 0 or more. Values from 100 on keep all their digits.
std::string twoDigits(std::int64_t value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
}

// The description of the chamber's k-th address, written in the chamber's format.
std::string addressDescription(const ChamberDef& chamber, std::int64_t k) {
    const bool hasColumns = std::string_view(chamber.format).find("COLUNA") != std::string::npos;
    // insertChambers computes the same number to change warehouses at street borders, so the two
    // must stay in step.
    const std::int64_t perStreet = hasColumns ? kLevels * kColumns : kLevels;
    // The level varies fastest, then the column, then the street. With columns, k = 237 gives
    // street 2 ("C"), column 47 % 20 + 1 = 8 ("08") and level 3, so "C-08-3" for RUA-COLUNA-NIVEL.
    // Without columns, a street has just 5 addresses and k = 12 gives "C-3".
    std::string street = streetName(k / perStreet);
    // The shift works because streetName yields only the letters A to Z.
    if (chamber.writing == Writing::LowerCaseStreet)
        for (char& c : street) c = static_cast<char>(c - 'A' + 'a');
    const std::string column = twoDigits(k / kLevels % kColumns + 1);
    const std::string level = std::to_string(k % kLevels + 1);
    const char* joint = chamber.writing == Writing::Spaced ? " - " : "-";

    std::string description;
    std::string_view format = chamber.format;
    // The last part has no dash after it, so the end of the format stands in for one. For
    // "RUA-NIVEL", start goes 0, 4, 10, and 10 is past the length 9, which ends the loop.
    for (std::size_t start = 0; start <= format.size();) {
        std::size_t dash = format.find('-', start);
        if (dash == std::string_view::npos) dash = format.size();
        const std::string_view part = format.substr(start, dash - start);
        if (!description.empty()) description += joint;
        description += part == "RUA" ? street : part == "COLUNA" ? column : level;
        start = dash + 1;
    }
    return description;
}

// Writes each chamber followed by its addresses and returns the address ids for insertStock, in
// the order of kChambers. Inactive chambers get addresses and pallets too. With 40 pallets, a
// share of 24 in 100 gives 40 * 24 * 5 / 400 + 4 = 16 addresses; the 4 leaves every chamber some
// addresses even with no pallets.
std::vector<ChamberSlots> insertChambers(PlantWriter& writer, int pallets,
                                         GenerationSummary& summary) {
    const auto chamber = writer.table(
        "CAMARA", {"ID_CAMARA", "CODIGO_CAMARA", "DESCRICAO", "ATIVO", "FORMATO_ENDERECO"});
    const auto address =
        writer.table("ENDERECO_ALMOXARIFADO",
                     {"ID_ENDERECO_ALMOXARIFADO", "DESCRICAO", "ID_CAMARA", "CODIGO_ALMOXARIFADO"});
    int totalShare = 0;
    for (const ChamberDef& def : kChambers) totalShare += def.share;

    std::vector<ChamberSlots> chambers;
    // Runs on across the chambers, so an address id is unique in the whole plant.
    std::int64_t nextAddressId = 1001;
    for (const ChamberDef& def : kChambers) {
        chamber->bind(1, def.id).bind(2, def.code);
        if (def.description) chamber->bind(3, std::string_view(def.description));
        chamber->bind(4, std::int64_t{def.active ? 1 : 0}).bind(5, std::string_view(def.format));
        chamber->run();
        ++summary.chambers;

        // Room for a quarter more pallets than the chamber's share, so some addresses stay free.
        const std::int64_t capacity =
            static_cast<std::int64_t>(pallets) * def.share * 5 / (totalShare * 4) + 4;
        const int warehouseCount = def.warehouses[1] ? 2 : 1;
        const bool hasColumns = std::string_view(def.format).find("COLUNA") != std::string::npos;
        const std::int64_t perStreet = hasColumns ? kLevels * kColumns : kLevels;
        ChamberSlots chamberSlots{def.share, {}, 0};
        for (std::int64_t k = 0; k < capacity; ++k) {
            // Whole streets belong to one warehouse. In chamber 12, street A goes to warehouse 2
            // and street B to warehouse 1. With the default 40 pallets, that chamber has only 16
            // addresses, all in street A, so its second warehouse appears only in larger plants.
            const std::int64_t warehouse = def.warehouses[(k / perStreet) % warehouseCount];
            address->bind(1, nextAddressId).bind(2, std::string_view(addressDescription(def, k)));
            address->bind(3, def.id).bind(4, warehouse);
            address->run();
            // insertStock hands the ids out in this order, so low streets and levels fill first.
            chamberSlots.addressIds.push_back(nextAddressId++);
            ++summary.addresses;
        }
        chambers.push_back(std::move(chamberSlots));
    }
    return chambers;
}

std::vector<ProductSlot> insertProducts(PlantWriter& writer, GenerationSummary& summary) {
    const auto insert =
        writer.table("PRODUTO", {"SEQUENCIAL_PRODUTO", "CODIGO_PRODUTO", "DESCRICAO"});
    std::vector<ProductSlot> products;
    // The sequence number is taken from the products added so far, so it runs from 1 without gaps
    // and never equals the product code. A missing name is passed on as an empty optional.
    auto add = [&](std::int64_t code, const std::optional<std::string>& name, int shelfLife) {
        const auto sequencial = static_cast<std::int64_t>(products.size()) + 1;
        insert->bind(1, sequencial).bind(2, code).bindOptional(3, name);
        insert->run();
        products.push_back({sequencial, shelfLife});
    };
    for (std::size_t i = 0; i < kCuts.size(); ++i)
        add(1001 + static_cast<std::int64_t>(i), std::string(kCuts[i]), kChilledShelfLife);
    for (int i = 0; i < kFrozenCuts; ++i)
        add(2001 + i, std::string(kCuts[static_cast<std::size_t>(i)]) + " Cong.", kFrozenShelfLife);
    for (int i = 0; i < kProductsWithoutName; ++i) add(9001 + i, std::nullopt, kChilledShelfLife);
    summary.products = static_cast<std::int64_t>(products.size());
    return products;
}

}  // namespace

// Companies come before the warehouses that name them, and warehouses before the addresses that
// do, so a referenced row exists by the time it is needed.
PlantLayout insertMasterData(PlantWriter& writer, const GeneratorOptions& options,
                             GenerationSummary& summary) {
    PlantLayout layout;
    layout.companies = insertCompanies(writer, summary);
    insertWarehouses(writer);
    layout.chambers = insertChambers(writer, options.pallets, summary);
    layout.products = insertProducts(writer, summary);
    return layout;
}

}  // namespace plantdb::detail
