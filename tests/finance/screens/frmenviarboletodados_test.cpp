// "Dados Adicionais" of the slip sending, offscreen on a fresh database: the
// first use shows the server's date, what Finalizar keeps comes back per user,
// and an unreadable processing date is refused on leaving it.
#include "frmenviarboletodados.h"

#include "environmentpesist.h"
#include "kxconnection.h"
#include "kxdateutils.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxmemo.h"
#include "testdatabase.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <memory>

namespace frmenviarboletodados_test {

QStringList Linhas(const TKxMemo* memo)
{
    QStringList linhas;
    for (QTextBlock bloco = memo->document()->begin(); bloco.isValid(); bloco = bloco.next())
        linhas << bloco.text();
    return linhas;
}

class FrmEnviarBoletoDadosTest : public ::testing::Test {
protected:
    void SetUp() override { Usuario(57); }
    void TearDown() override { TEnvironmentPesist::UserKeySource = nullptr; }

    static void Usuario(qint64 chave)
    {
        TEnvironmentPesist::UserKeySource = [chave] { return chave; };
    }

    static std::unique_ptr<TFrmEnviarBoletoDados> Abre()
    {
        auto tela = std::make_unique<TFrmEnviarBoletoDados>();
        tela->CreateForm();
        tela->show();
        return tela;
    }

    // What the page keeps for the logged user, read as another screen would.
    static QVariant Guardado(const QString& nome)
    {
        QObject dono;
        dono.setObjectName(QStringLiteral("FrmEnviarBoletoDados"));
        TEnvironmentPesist ambiente(&dono);
        return ambiente.ReadValue(nome);
    }

    TKxTestDatabase m_db;
};

TEST_F(FrmEnviarBoletoDadosTest, PrimeiroUsoMostraADataDoServidor)
{
    auto tela = Abre();
    const QDate hoje = GetDefaultConnection()->DATE();
    EXPECT_EQ(tela->dtprocessamento->text(), KxDateToStr(hoje));
    EXPECT_EQ(tela->dtpdtprocessamento->date(), hoje);
    EXPECT_TRUE(tela->localPagamento->text().isEmpty());
    EXPECT_TRUE(tela->especie->text().isEmpty());
    EXPECT_TRUE(tela->instrucoes->toPlainText().isEmpty());
    EXPECT_TRUE(tela->MmMsg->toPlainText().isEmpty());
    EXPECT_EQ(tela->windowTitle(), QStringLiteral("Dados Adicionais"));
    EXPECT_TRUE(tela->btnFinish->isEnabled());
}

TEST_F(FrmEnviarBoletoDadosTest, FinalizarGuardaQuatroLinhasPorUsuario)
{
    {
        auto tela = Abre();
        tela->dtprocessamento->setText(QStringLiteral("01/02/2020"));
        tela->localPagamento->setText(QStringLiteral("PAGÁVEL EM QUALQUER AGÊNCIA"));
        tela->especie->setText(QStringLiteral("DM"));
        tela->instrucoes->setPlainText(QStringLiteral("Não receber após %vencimento%\nMulta de 2%"));
        tela->MmMsg->setPlainText(QStringLiteral("Obrigado\nVolte sempre"));
        tela->btnFinish->click();
        EXPECT_FALSE(tela->isVisible());
    }
    struct Chave {
        const char* nome;
        const char* valor;
    };
    const Chave chaves[] = {
        {"LocalPagamento", "PAGÁVEL EM QUALQUER AGÊNCIA"},
        {"Especie", "DM"},
        {"Instrucoes0", "Não receber após %vencimento%"},
        {"Instrucoes1", "Multa de 2%"},
        {"Instrucoes2", ""},
        {"Instrucoes3", ""},
        {"MemoMsg", "Obrigado\nVolte sempre"},
    };
    for (const Chave& c : chaves) {
        const QVariant valor = Guardado(QString::fromLatin1(c.nome));
        EXPECT_FALSE(valor.isNull()) << c.nome;
        EXPECT_EQ(valor.toString(), QString::fromUtf8(c.valor)) << c.nome;
    }
    EXPECT_TRUE(Guardado(QStringLiteral("DtProcessamento")).isNull()) << "the processing date is not kept";

    auto tela = Abre();
    EXPECT_EQ(Linhas(tela->instrucoes),
              QStringList({"Não receber após %vencimento%", "Multa de 2%", "", ""}));
    EXPECT_EQ(tela->MmMsg->toPlainText(), QStringLiteral("Obrigado\nVolte sempre"));
    EXPECT_EQ(tela->localPagamento->text(), QStringLiteral("PAGÁVEL EM QUALQUER AGÊNCIA"));
    EXPECT_EQ(tela->dtprocessamento->text(), KxDateToStr(GetDefaultConnection()->DATE()));

    // Another user starts empty.
    Usuario(58);
    auto outro = Abre();
    EXPECT_TRUE(outro->instrucoes->toPlainText().isEmpty());
    EXPECT_TRUE(outro->localPagamento->text().isEmpty());
}

TEST_F(FrmEnviarBoletoDadosTest, DataDoPickerEDoEditAndamJuntas)
{
    auto tela = Abre();
    tela->dtpdtprocessamento->setDate(QDate(2026, 3, 5));
    EXPECT_EQ(tela->dtprocessamento->text(), QStringLiteral("05/03/2026"));
    tela->dtprocessamento->setText(QStringLiteral("07/04/2026"));
    tela->dtprocessamento->OnExit(tela->dtprocessamento);
    EXPECT_EQ(tela->dtpdtprocessamento->date(), QDate(2026, 4, 7));
    tela->dtprocessamento->setText(QStringLiteral("31/02/2026"));
    EXPECT_THROW(tela->dtprocessamento->OnExit(tela->dtprocessamento), EKxError);
    EXPECT_EQ(tela->dtpdtprocessamento->date(), QDate(2026, 4, 7));
}

}  // namespace frmenviarboletodados_test
