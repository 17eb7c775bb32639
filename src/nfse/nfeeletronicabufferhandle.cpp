/*
 * Builds the four in-memory datasets that the RPS file routine fills and reads, each from a fixed
 * list of field name, type and size, and owns them until the handle is destroyed. The header,
 * detail and trailer sets carry upper-case layout fields keyed PK_01, PK_02 and PK_09. The notes
 * set mostly uses the column names of the note query, plus fields such as vlrunitario, quantidade,
 * Historico and AliqTributos that the query does not return.
 */
#include "nfeeletronicabufferhandle.h"

#include "kxdataset.h"
#include "kxfield.h"

#include <initializer_list>

namespace {

// One field to create: its name as Latin-1 text, its type, and a size that only the string fields
// set; every numeric and date field in these lists passes 0.
struct TCampo {
    const char* nome;
    TFieldType tipo;
    int tamanho;
};

// Appends one definition per entry in list order, so a set's field order is the order written in
// its list. It then creates the set once, after all definitions are in, and hands sole ownership
// to the caller through the unique_ptr.
std::unique_ptr<TKxDataSet> Cria(std::initializer_list<TCampo> campos)
{
    auto ds = std::make_unique<TKxDataSet>();
    for (const TCampo& c : campos) {
        TKxFieldDef def;
        def.Name = QString::fromLatin1(c.nome);
        def.DataType = c.tipo;
        def.Size = c.tamanho;
        ds->FieldDefs().append(def);
    }
    ds->CreateDataSet();
    return ds;
}

} // namespace

TNFEEletronicaBufferHandle::TNFEEletronicaBufferHandle()
{
    // Header layout of six fields: four integers and two dates, with no string field and so no
    // sizes.
    m_cabecalho = Cria({{"PK_01", ftInteger, 0},
                        {"TIPO", ftInteger, 0},
                        {"VERSAO", ftInteger, 0},
                        {"INSMUNI", ftInteger, 0},
                        {"DTINI", ftDate, 0},
                        {"DTFIM", ftDate, 0}});
    // Detail layout, one field per column of a return row; DISCRIM is the widest at 4000
    // characters and MENS_ERRO keeps up to 150.
    m_detalhe = Cria({{"PK_02", ftInteger, 0},     {"TIPO", ftInteger, 0},        {"INSMUNPREST", ftInteger, 0},
                      {"NFE", ftInteger, 0},       {"EMISSAO", ftDate, 0},        {"HORAEMI", ftString, 6},
                      {"CODVERIF", ftString, 8},   {"TPRPS", ftString, 5},        {"SERIERPS", ftString, 5},
                      {"NUMRPS", ftInteger, 0},    {"DTEMISSAORPS", ftDate, 0},   {"DTQUITGUIA", ftDate, 0},
                      {"SITUACAO", ftString, 1},   {"VLRSERV", ftFloat, 0},       {"VLRDEDU", ftFloat, 0},
                      {"CODSERV", ftInteger, 0},   {"ALIQ", ftFloat, 0},          {"VLRISS", ftFloat, 0},
                      {"VLRCRE", ftFloat, 0},      {"ISSRET", ftInteger, 0},      {"IND_CPFCNPJ", ftInteger, 0},
                      {"CPFCNPJ", ftString, 14},   {"INSMUNI", ftInteger, 0},     {"INSEST", ftString, 12},
                      {"RAZAO", ftString, 75},     {"TPEND", ftString, 3},        {"ENDER", ftString, 50},
                      {"NUMEND", ftString, 10},    {"COMPLEMENTO", ftString, 30}, {"BAIRRO", ftString, 30},
                      {"CIDADE", ftString, 50},    {"UF", ftString, 2},           {"CEP", ftInteger, 0},
                      {"EMAIL", ftString, 75},     {"DISCRIM", ftString, 4000},   {"MENS_ERRO", ftString, 150}});
    // Trailer layout: the integer TOTDET followed by two float totals.
    m_rodape = Cria({{"PK_09", ftInteger, 0},
                     {"TIPO", ftInteger, 0},
                     {"TOTDET", ftInteger, 0},
                     {"TOTVLRSRV", ftFloat, 0},
                     {"TOTVLRDED", ftFloat, 0}});
    // The note fields repeat with the suffix 1 (endereco1 to fk_uf1) for the second address the
    // note query selects as ENDERECO1 to FK_UF1. Here descricao holds up to 3500 characters, 500
    // fewer than the detail's DISCRIM.
    m_notas = Cria({{"numero", ftInteger, 0},          {"fk_SerieNota", ftString, 5},
                    {"fk_codigoservico", ftString, 15}, {"TotalServico", ftFloat, 0},
                    {"TotalLiquido", ftFloat, 0},      {"aliqiss", ftFloat, 0},
                    {"VLRISS", ftFloat, 0},            {"DataEmissao", ftDate, 0},
                    {"tipopessoa", ftString, 1},       {"Cpf", ftString, 18},
                    {"CCM", ftString, 18},             {"ie", ftString, 18},
                    {"nome", ftString, 75},            {"endereco", ftString, 50},
                    {"num", ftString, 10},             {"complemento", ftString, 30},
                    {"bairro", ftString, 30},          {"municipio", ftString, 50},
                    {"fk_uf", ftString, 2},            {"cep", ftInteger, 0},
                    {"email", ftString, 75},           {"endereco1", ftString, 50},
                    {"num1", ftString, 10},            {"complemento1", ftString, 30},
                    {"bairro1", ftString, 30},         {"municipio1", ftString, 50},
                    {"fk_uf1", ftString, 2},           {"descricao", ftString, 3500},
                    {"vlrissretido", ftFloat, 0},      {"pk_pedidonota", ftInteger, 0},
                    {"fk_notaSaidaStatus", ftInteger, 0}, {"mens_erro", ftString, 150},
                    {"notaconjugada", ftString, 1},    {"pk_produto", ftString, 30},
                    {"vlrunitario", ftFloat, 0},       {"quantidade", ftInteger, 0},
                    {"VLRCOFINS", ftFloat, 0},         {"VLRPIS", ftFloat, 0},
                    {"VLRIR", ftFloat, 0},             {"VLRCSLL", ftFloat, 0},
                    {"VLRINSS", ftFloat, 0},           {"VLRISSRETIDOITEM", ftFloat, 0},
                    {"Historico", ftString, 60},       {"AliqTributos", ftFloat, 0}});
}

// Defaulted here rather than in the header, because the header only forward-declares TKxDataSet
// and unique_ptr needs the full type to destroy it.
TNFEEletronicaBufferHandle::~TNFEEletronicaBufferHandle() = default;
