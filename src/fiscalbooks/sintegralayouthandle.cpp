/*
 * Builds a fixed-width column map for each record type of the Sintegra file inside a
 * TKxFormatText, and hands ownership of it to the caller. A small table-driven helper turns each
 * record's list of name, type letter and inclusive start and end positions into a record with its
 * columns. So each record type is one call that lists its columns in file order.
 */
#include "sintegralayouthandle.h"

#include "kxformattext.h"

namespace {

// One column: its name, the type letter passed on to the formatter, and its first and last
// positions, both counted from 1 and inclusive, so {1, 2} is two positions wide.
struct TColuna {
    const char* nome;
    char tipo;
    int inicio;
    int fim;
};

// Adds the record under its type code, then its columns in the order listed; every name here is
// plain ASCII, so the Latin-1 conversion keeps it as written.
void Registro(TKxFormatText* layout, const char* nome, std::initializer_list<TColuna> colunas)
{
    TKxColFormatList* registro = layout->AddRegistro(QString::fromLatin1(nome));
    for (const TColuna& c : colunas)
        registro->AddCol(QString::fromLatin1(c.nome), QString(QLatin1Char(c.tipo)), c.inicio, c.fim);
}

} // namespace

std::unique_ptr<TKxFormatText> TSintegraLayOutHandle::CriaLayout()
{
    auto layout = std::make_unique<TKxFormatText>();
    // Each record below ends at position 126, so its last column closes exactly at this line
    // length.
    layout->TamLinha = 126;
    layout->FormatoData = QStringLiteral("YYYYMMDD");
    layout->PreencheZeros = true;
    // No field separator and no decimal mark: values sit in fixed positions with implied decimals,
    // so VTOTAL of record 50 fills its 13 positions (57 to 69) without a point.
    layout->Separador.clear();
    layout->SeparadorDecimal.clear();
    // The raw pointer is only borrowed for the calls below; the unique_ptr keeps ownership and is
    // what gets returned.
    TKxFormatText* l = layout.get();
    // Each 'D' column spans eight positions, as YYYYMMDD needs: DTINICIO runs from 108 to 115.
    Registro(l, "10", {{"TIPO", 'N', 1, 2},        {"CNPJ", 'N', 3, 16},       {"INSCEST", 'C', 17, 30},
                       {"RAZAOSOCIAL", 'C', 31, 65}, {"MUNICIPIO", 'C', 66, 95}, {"UF", 'C', 96, 97},
                       {"FAX", 'N', 98, 107},      {"DTINICIO", 'D', 108, 115}, {"DTFINAL", 'D', 116, 123},
                       {"CIDENTEST", 'C', 124, 124}, {"CIDENTNAT", 'C', 125, 125}, {"CFINARQ", 'C', 126, 126}});
    Registro(l, "11", {{"TIPO", 'N', 1, 2},         {"LOGRADOURO", 'C', 3, 36}, {"NUMERO", 'N', 37, 41},
                       {"COMPLEMENTO", 'C', 42, 63}, {"BAIRRO", 'C', 64, 78},    {"CEP", 'N', 79, 86},
                       {"CONTATO", 'C', 87, 114},    {"TELEFONE", 'N', 115, 126}});
    Registro(l, "50", {{"TIPO", 'N', 1, 2},       {"CNPJ", 'N', 3, 16},      {"INSCEST", 'C', 17, 30},
                       {"DTEMISSAO", 'D', 31, 38}, {"UF", 'C', 39, 40},       {"CMODELO", 'N', 41, 42},
                       {"SERIE", 'C', 43, 45},     {"NUMERO", 'N', 46, 51},   {"CFOP", 'N', 52, 55},
                       {"EMITENTE", 'C', 56, 56},  {"VTOTAL", 'N', 57, 69},   {"VBICMS", 'N', 70, 82},
                       {"VICMS", 'N', 83, 95},     {"VISEN", 'N', 96, 108},   {"VOUTRAS", 'N', 109, 121},
                       {"ALIQICMS", 'N', 122, 125}, {"SITUACAO", 'C', 126, 126}});
    // Record 51 has no model column, so from SERIE on its fields start two positions earlier than
    // record 50's (SERIE 41 to 43 against 43 to 45), and BRANCOS fills 106 to 125.
    Registro(l, "51", {{"TIPO", 'N', 1, 2},       {"CNPJ", 'N', 3, 16},       {"INSCEST", 'C', 17, 30},
                       {"DTEMISSAO", 'D', 31, 38}, {"UF", 'C', 39, 40},        {"SERIE", 'C', 41, 43},
                       {"NUMERO", 'N', 44, 49},    {"CFOP", 'N', 50, 53},      {"VTOTAL", 'N', 54, 66},
                       {"VIPI", 'N', 67, 79},      {"VISEN", 'N', 80, 92},     {"OUTRASIPI", 'N', 93, 105},
                       {"BRANCOS", 'C', 106, 125}, {"SITUACAO", 'C', 126, 126}});
    Registro(l, "53", {{"TIPO", 'N', 1, 2},       {"CNPJ", 'N', 3, 16},       {"INSCEST", 'C', 17, 30},
                       {"DTEMISSAO", 'D', 31, 38}, {"UF", 'C', 39, 40},        {"MODELO", 'N', 41, 42},
                       {"SERIE", 'C', 43, 45},     {"NUMERO", 'N', 46, 51},    {"CFOP", 'N', 52, 55},
                       {"EMITENTE", 'C', 56, 56},  {"VBICMS", 'N', 57, 69},    {"VICMS", 'N', 70, 82},
                       {"DESPACESS", 'N', 83, 95}, {"SITUACAO", 'C', 96, 96},  {"BRANCOS", 'C', 97, 126}});
    Registro(l, "54", {{"TIPO", 'N', 1, 2},          {"CNPJ", 'N', 3, 16},        {"MODELO", 'N', 17, 18},
                       {"SERIE", 'C', 19, 21},        {"NUMERO", 'N', 22, 27},     {"CFOP", 'N', 28, 31},
                       {"CST", 'C', 32, 34},          {"NUMITEM", 'N', 35, 37},    {"CODPROD", 'C', 38, 51},
                       {"QUANTIDADE", 'N', 52, 62},   {"VPROD", 'N', 63, 74},      {"VDESC", 'N', 75, 86},
                       {"VBICMS", 'N', 87, 98},       {"VBICMSSUB", 'N', 99, 110}, {"VIPI", 'N', 111, 122},
                       {"ALIQICMS", 'N', 123, 126}});
    Registro(l, "74", {{"TIPO", 'N', 1, 2},          {"DTIVENT", 'D', 3, 10},      {"CODPROD", 'C', 11, 24},
                       {"QUANTIDADE", 'N', 25, 37},   {"VBRUTOPROD", 'N', 38, 50},  {"CODPOSSE", 'C', 51, 51},
                       {"CNPJPROP", 'N', 52, 65},     {"INSCESTPROP", 'C', 66, 79}, {"UFPROP", 'C', 80, 81},
                       {"BRANCOS", 'C', 82, 126}});
    // The reduction of the base takes five positions and the substitution base
    // thirteen, as the agreement's manual places them.
    Registro(l, "75", {{"TIPO", 'N', 1, 2},          {"DTINI", 'D', 3, 10},        {"DTFIM", 'D', 11, 18},
                       {"CODPROD", 'C', 19, 32},      {"CODNBMSH", 'C', 33, 40},    {"DESCRICAO", 'C', 41, 93},
                       {"UNIDADE", 'C', 94, 99},      {"ALIQIPI", 'N', 100, 104},   {"ALIQICMS", 'N', 105, 108},
                       {"REDBSICMS", 'N', 109, 113},  {"VBSICMSSBTB", 'N', 114, 126}});
    // TOTALREG takes the eight positions 33 to 40, and TOTALREG90 sits alone at the last position
    // of the line.
    Registro(l, "90", {{"TIPO", 'N', 1, 2},        {"CNPJ", 'N', 3, 16},        {"INSCEST", 'C', 17, 30},
                       {"TIPOTOTALIZ", 'N', 31, 32}, {"TOTALREG", 'N', 33, 40}, {"TOTALREG90", 'N', 126, 126}});
    return layout;
}
