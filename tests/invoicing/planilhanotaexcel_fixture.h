#pragma once

// Import-declaration workbooks written at test time: a good sheet of two items
// (rows 2 and 4) with a row between them whose column A is empty, from which
// each test may change a cell; Z2 names supplier 310 "COMERCIO D'AVILA LTDA"
// by a part with a quote. The default complement 3 (active, default) gives
// series "E", operation 31, condition 2, formula M1, physical operation 13;
// 1 is an empty default no longer active, 2 an empty active one not default.
#include "notaentrada_fixture.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QVariant>

#include <xlsxwriter.h>

namespace planilhanotaexcel {

// Row -> column letter -> value (text, number or date).
using TPlanilha = QMap<int, QMap<QString, QVariant>>;

inline int Coluna(const QString& letra)
{
    int coluna = 0;
    for (const QChar c : letra)
        coluna = coluna * 26 + (c.unicode() - 'A' + 1);
    return coluna - 1;
}

inline TPlanilha PlanilhaBoa()
{
    TPlanilha p;
    p[1] = {{"A", "Item"}, {"B", "Data"}, {"D", "Produto"}, {"G", "Qtde"}, {"K", "Valor Aduaneiro"}, {"Z", "Fornecedor"}};
    p[2] = {{"A", "1"},        {"B", QDate(2026, 3, 10)}, {"D", "P1"},          {"E", "PARAFUSO IMPORTADO"},
            {"G", 2},          {"I", 10},                 {"J", 5},             {"K", 1000},
            {"L", 100},        {"N", 20},                 {"P", 10},            {"Q", 110},
            {"R", 18},         {"S", 200},                {"T", 1.65},          {"U", 16.5},
            {"V", 7.6},        {"W", 76},                 {"X", 1000},          {"Y", 154.23},
            {"Z", "D'AVILA"},    {"AA", 1200},              {"AD", "2601234567"}, {"AE", 12.5},
            {"AF", 11},        {"AH", 30},                {"AI", 25},           {"AK", 1100}};
    // Column A empty: skipped whatever the rest holds.
    p[3] = {{"D", "NAOEXISTE"}, {"G", 0}, {"K", "texto"}};
    p[4] = {{"A", "2"}, {"D", "P2"}, {"E", "PORCA IMPORTADA"}, {"G", 4},  {"K", 600},  {"L", 60},
            {"N", 0},   {"Q", 0},    {"S", 120},               {"Y", 100}, {"AA", 720}, {"AH", 45}};
    return p;
}

inline QString Pasta()
{
    const QString pasta = QDir(TKxTestDatabase::WorkDir())
                              .filePath(QStringLiteral("notaexcel-%1").arg(QCoreApplication::applicationPid()));
    QDir().mkpath(pasta);
    return pasta;
}

inline QString Grava(const TPlanilha& planilha, const QString& nome = QStringLiteral("di.xlsx"))
{
    const QString arquivo = QDir(Pasta()).filePath(nome);
    QFile::remove(arquivo);
    const QByteArray caminho = QFile::encodeName(arquivo);
    lxw_workbook* livro = workbook_new(caminho.constData());
    lxw_worksheet* folha = workbook_add_worksheet(livro, nullptr);
    lxw_format* data = workbook_add_format(livro);
    format_set_num_format(data, "dd/mm/yyyy");
    for (auto linha = planilha.cbegin(); linha != planilha.cend(); ++linha)
        for (auto celula = linha.value().cbegin(); celula != linha.value().cend(); ++celula) {
            const lxw_row_t r = lxw_row_t(linha.key() - 1);
            const lxw_col_t c = lxw_col_t(Coluna(celula.key()));
            const QVariant& v = celula.value();
            if (v.typeId() == QMetaType::QDate) {
                const QDate d = v.toDate();
                lxw_datetime quando{d.year(), d.month(), d.day(), 0, 0, 0};
                worksheet_write_datetime(folha, r, c, &quando, data);
            } else if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray ||
                       v.typeId() == QMetaType::Char) {
                worksheet_write_string(folha, r, c, v.toString().toUtf8().constData(), nullptr);
            } else {
                worksheet_write_number(folha, r, c, v.toDouble(), nullptr);
            }
        }
    workbook_close(livro);
    return arquivo;
}

} // namespace planilhanotaexcel

class NotaExcelTest : public NotaEntradaTest {
protected:
    void SetUp() override
    {
        NotaEntradaTest::SetUp();
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, TIPOPESSOA) VALUES (310, 'COMERCIO D''AVILA LTDA', "
            "'1', 'J')",
            "UPDATE FATPRODUTO SET FK_UNIDADECOMPRA = 'UN', DESCRICAORED = DESCRICAO",
            "UPDATE OR INSERT INTO FATMACRO (PK_MACRO, DESCRICAO) VALUES ('M1', 'IMPORTACAO') MATCHING (PK_MACRO)",
            "INSERT INTO PEDIDONOTACOMPLEMENTO (PK_PEDIDONOTACOMPLEMENTO, ATIVO, PADRAO) VALUES (1, 0, '1')",
            "INSERT INTO PEDIDONOTACOMPLEMENTO (PK_PEDIDONOTACOMPLEMENTO, ATIVO, PADRAO) VALUES (2, 1, '0')",
            "INSERT INTO PEDIDONOTACOMPLEMENTO (PK_PEDIDONOTACOMPLEMENTO, FK_CONDPAGTO, FK_OPERNOTAFINALIDADE, "
            "FK_SERIENOTA, FK_MACRO, FK_OPERFISICA, ATIVO, PADRAO) VALUES (3, 2, 31, 'E', 'M1', 13, 1, '1')",
        });
    }
};
