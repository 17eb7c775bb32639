// The payable titles screen from the menu of a fresh installation: its leaf
// under "Contas a Pagar", the screen opened by its action, a title of the
// administrator's cell found, copied and opened for payment.
#include "telas_fixture.h"

#include "mancpag.h"
#include "mancpagacoes.h"
#include "mancpagdocbaixa.h"

#include "dm.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxsql.h"
#include "lookupform.h"
#include "manapropfinanrateio.h"

#include <QPushButton>

namespace cpag_telas_test {

class CPagTelasTest : public TelasFixture {
protected:
    QString Coluna(const QString& sql) const
    {
        const auto linhas = kxsql::Select(m_db.Connection(), sql, {});
        return linhas.isEmpty() || linhas[0][0].isNull() ? QStringLiteral("<null>") : linhas[0][0].toString().trimmed();
    }

    TmanCPag* AbreTela()
    {
        QAction* acao = DM()->FindAction(QStringLiteral("actFinPagTitulos"));
        EXPECT_NE(acao, nullptr);
        if (!acao)
            return nullptr;
        DM()->Executa(acao, acao);
        QApplication::processEvents();
        return KxMdiArea() ? KxMdiArea()->findChild<TmanCPag*>() : nullptr;
    }
};

TEST_F(CPagTelasTest, MenuLeafOpensThePayablesScreenOnAFreshDatabase)
{
    EXPECT_EQ(Coluna("SELECT P.NOME || ' / ' || F.NOME FROM WFATIVIDADE F JOIN WFATIVIDADE P ON P.PK_ATIVIDADE = "
                     "F.FK_ATIVIDADE WHERE F.APELIDO = 'actFinPagTitulos'"),
              QString::fromUtf8("Contas a Pagar / Títulos a Pagar"));
    TmanCPag* tela = AbreTela();
    ASSERT_NE(tela, nullptr) << m_sink.Texts().join(" | ").toStdString();
    EXPECT_TRUE(tela->PermiteBaixa());
    EXPECT_TRUE(tela->PaginaDadosAtual() == false);
    FechaTelas();
}

TEST_F(CPagTelasTest, TitleTypedElsewhereIsFoundCopiedAndOpenedForPayment)
{
    m_db.Execute({"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR, SITUACAO) VALUES (200, 'FORNECEDOR', "
                  "'0', '1', 'A')",
                  "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, NUMERO, DESCRICAO) VALUES (1, 1, "
                  "'1234-5', 'CAIXA')",
                  "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) VALUES (10, 'D', 'DESPESAS', 'D')",
                  "INSERT INTO FINCPAG (PK_CPAG, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DESCRICAO, FK_INDICE, FK_TIPODOC, "
                  "FK_SITUACAO, FK_ORIGEMDOC, DTEMISSAO, DTENTRADA, DTVENCIMENTO, DTPREVISAOPAG, VALORPARCELA, "
                  "FK_CELULA, FK_CONTACORRENTE) VALUES (1, 1, 200, '123', 'ALUGUEL', 'R$', 100, 1, 1000, '2026-03-02', "
                  "'2026-03-02', '2026-04-02', '2026-04-02', 100, 1, 1)",
                  "INSERT INTO FINCPAGAPROPRATEIO (FK_CPAG, FK_APROPFINAN, VALORRATEIO) VALUES (1, 10, 100)",
                  "ALTER SEQUENCE FINCPAG RESTART WITH 1000"});
    TmanCPag* tela = AbreTela();
    ASSERT_NE(tela, nullptr);
    const TSqlComando sql = tela->SqlPesquisa();
    const auto linhas = kxsql::Select(m_db.Connection(), sql.Sql, sql.Params);
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0][0].toString().trimmed(), "123");

    tela->PopMessage(TMsgObject(), {QStringLiteral("ConsultaCPagar"), 1});
    ASSERT_TRUE(tela->PaginaDadosAtual());
    EXPECT_EQ(tela->qCPag->FieldByName("NUMDOCTO")->AsString().trimmed(), "123");
    EXPECT_TRUE(tela->Acoes->btnBaixaTitulo->isEnabled());

    m_sink.Clear();
    const qint64 copia = tela->Acoes->btnCopiarDoctoClick();
    EXPECT_EQ(Coluna(QStringLiteral("SELECT NUMDOCTO FROM FINCPAG WHERE PK_CPAG = %1").arg(copia)), "123B");
    EXPECT_EQ(Coluna(QStringLiteral("SELECT CAST(SUM(VALORRATEIO) AS INTEGER) FROM FINCPAGAPROPRATEIO WHERE FK_CPAG = %1")
                         .arg(copia)),
              "100");

    bool abriu = false;
    const TKxModalRunner anterior = KxSetModalRunner([&](QDialog* dialogo) {
        abriu = qobject_cast<TmanCPagDocBaixa*>(dialogo) != nullptr;
        return int(QDialog::Rejected);
    });
    tela->Acoes->btnBaixaTituloClick();
    KxSetModalRunner(anterior);
    EXPECT_TRUE(abriu) << m_sink.Texts().join(" | ").toStdString();
    FechaTelas();
}

}  // namespace cpag_telas_test
