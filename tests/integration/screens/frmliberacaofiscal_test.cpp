// The note release by layout: the data page's checks, the series code and
// the release called with the ticked notes.
#include "frmliberacaofiscallayoutedi.h"

#include "kxdbgrid.h"
#include "kxmessagesink.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// ConfereFiltros returns an empty string when the inputs pass and the refusal text otherwise. 15
// Feb–14 Mar is refused although it is shorter than a month, and February of the next year is
// refused too. A path ending in "/" has no file name, and layout 0 counts as not given.
TEST(LiberacaoFiscal, ConfereOsFiltrosDaPaginaDeDados)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString arquivo = QDir(pasta.path()).filePath(QStringLiteral("notas.txt"));
    // Each case holds a trace name, path, date range, layout and expected reason, where "" means
    // accepted.
    const struct {
        const char* nome;
        QString caminho;
        QDate inicial;
        QDate final;
        int layout;
        const char* motivo;
    } casos[] = {
        {"um mês inteiro", arquivo, QDate(2026, 2, 1), QDate(2026, 2, 28), 1, ""},
        {"do dia 15 ao 14 do mês seguinte", arquivo, QDate(2026, 2, 15), QDate(2026, 3, 14), 1,
         "Voce só pode liberar o período de 1 mês !"},
        {"mesmo mês do ano seguinte", arquivo, QDate(2026, 2, 1), QDate(2027, 2, 10), 1,
         "Voce só pode liberar o período de 1 mês !"},
        {"pasta que não existe", QDir(pasta.path()).filePath(QStringLiteral("nao/existe/n.txt")), QDate(2026, 2, 1),
         QDate(2026, 2, 28), 1, "Diretório inválido"},
        {"sem nome de arquivo", pasta.path() + QStringLiteral("/"), QDate(2026, 2, 1), QDate(2026, 2, 28), 1,
         "Necessário informar nome do arquivo"},
        {"sem layout", arquivo, QDate(2026, 2, 1), QDate(2026, 2, 28), 0, "Layout não informado !"},
    };
    for (const auto& caso : casos) {
        // SCOPED_TRACE adds the case name to any failure inside this iteration.
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(TFrmLiberacaoFiscalLayoutEdi::ConfereFiltros(caso.caminho, caso.inicial, caso.final, caso.layout),
                  QString::fromUtf8(caso.motivo));
    }
    // "TODAS" passes through unchanged, while " 1 -UNICA-X" yields "1", the text before the first
    // '-' without blanks.
    EXPECT_EQ(TFrmLiberacaoFiscalLayoutEdi::CodigoSerie(QStringLiteral("TODAS")), QStringLiteral("TODAS"));
    EXPECT_EQ(TFrmLiberacaoFiscalLayoutEdi::CodigoSerie(QStringLiteral(" 1 -UNICA-X")), QStringLiteral("1"));
}

// The series list starts with "TODAS" and the company list holds company 1. Libera is replaced by
// a lambda that records its arguments, so Finaliza with no note ticked is seen to call it once.
// That call has empty notes and series TODAS.
TEST(LiberacaoFiscal, SemNotaEscolhidaLiberaListaVaziaDeTodasAsSeries)
{
    TKxDbGrid::SetDictionaryManager(nullptr);
    TKxTestDatabase db;
    RunTimeSession()->SetCompany(1);
    TFrmLiberacaoFiscalLayoutEdi tela;
    tela.CreateForm();
    ASSERT_GT(tela.serie->count(), 0);
    EXPECT_EQ(tela.serie->itemText(0), QStringLiteral("TODAS"));
    EXPECT_EQ(tela.pkEmpresa->currentData().toInt(), 1);
    tela.edPath->setText(QStringLiteral("/tmp/x.txt"));
    QStringList chamadas;
    tela.Libera = [&](TFiscalHandle&, const QString& arquivo, const QString& notas, const QString& serie, bool todas,
                      bool saida, bool entrada) {
        // Each bool prints as 0 or 1, so "010" means todas false, saida true and entrada false.
        chamadas << QStringLiteral("%1|%2|%3|%4%5%6").arg(arquivo, notas, serie).arg(todas).arg(saida).arg(entrada);
        return true;
    };
    tela.Finaliza();
    EXPECT_EQ(chamadas, QStringList{QStringLiteral("/tmp/x.txt||TODAS|010")});
}

} // namespace
