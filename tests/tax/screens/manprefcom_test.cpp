// The commercial preference sets, offscreen: a new set values its stock by
// the permanent average price and lists every commission rule in key order;
// a saved order with gaps is shown numbered again and rewritten on save; the
// required fields; a set with a saved order can be deleted; the series
// columns take a series key; and closing the screen makes the session's
// preferences (which the tax engine reads) follow what was saved.
#include "manprefcom.h"
#include "prefcomaba.h"
#include "telasfiscais_fixture.h"

#include "empresa.h"
#include "kxconnection.h"
#include "prefcomercial.h"
#include "geradorrelatorio.h"
#include "kxexception.h"
#include "labeldbedit.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

namespace manprefcom_test {

using telasfiscais::Clica;
using telasfiscais::Valor;

QList<int> Ordem(const QVector<TAbaPrefComissoes::TPrioridade>& lista)
{
    QList<int> regras;
    for (const auto& p : lista)
        regras << p.PkPrior;
    return regras;
}

QList<int> Numeros(const QVector<TAbaPrefComissoes::TPrioridade>& lista)
{
    QList<int> numeros;
    for (const auto& p : lista)
        numeros << p.Ordem;
    return numeros;
}

QList<int> OrdemGravada(int preferencia)
{
    std::unique_ptr<TKxDataSet> q = OpenSQL(
        QStringLiteral("SELECT FK_COMISSAOPRIOR FROM FATPREFERENCIAPRIORCOMISSAO WHERE FK_PREFERENCIA = %1 ORDER BY ORDEM")
            .arg(preferencia));
    QList<int> regras;
    for (q->First(); !q->Eof(); q->Next())
        regras << q->Fields(0)->AsInteger();
    return regras;
}

QList<int> TodasAsRegras()
{
    std::unique_ptr<TKxDataSet> q = OpenSQL(QStringLiteral("SELECT PK_COMISSAOPRIOR FROM FATCOMISSAOPRIOR ORDER BY 1"));
    QList<int> regras;
    for (q->First(); !q->Eof(); q->Next())
        regras << q->Fields(0)->AsInteger();
    return regras;
}

class ManPrefComTest : public telasfiscais::TTelasFiscaisTest {
protected:
    void SetUp() override
    {
        TTelasFiscaisTest::SetUp();
        // Set 1 orders rule 3 first, then 1, then 5, saved with gaps.
        m_db.Execute({
            "UPDATE FATPREFERENCIA SET DESCRICAO = 'PADRAO', RATEIODESPESAS = '1' WHERE PK_PREFERENCIA = 1",
            "INSERT INTO FATPREFERENCIAPRIORCOMISSAO VALUES (901, 1, 3, 1)",
            "INSERT INTO FATPREFERENCIAPRIORCOMISSAO VALUES (902, 1, 1, 3)",
            "INSERT INTO FATPREFERENCIAPRIORCOMISSAO VALUES (903, 1, 5, 4)",
            "ALTER SEQUENCE FATPREFERENCIA RESTART WITH 20",
        });
    }

    TManPrefCom* AbreConjunto(int chave)
    {
        auto* tela = Cria<TManPrefCom>();
        Abre(tela, tela->LookUpForm1, QStringLiteral("CODIGO"), chave);
        return tela;
    }
};

TEST_F(ManPrefComTest, NovoConjuntoGanhaPermETodasAsRegrasEmOrdemDeChave)
{
    auto* tela = Cria<TManPrefCom>();
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    ASSERT_TRUE(Clica(tela->ToolNavigator1, nbNovo).isEmpty());
    EXPECT_EQ(tela->qFatPreferencia->FieldByName(QStringLiteral("METODOESTOQUE"))->AsString(), QStringLiteral("PERM"));
    const QList<int> todas = TodasAsRegras();
    ASSERT_GE(todas.size(), 7);
    EXPECT_EQ(Ordem(tela->tsComissoes->Prioridades()), todas);
    QList<int> esperados;
    for (int i = 1; i <= todas.size(); ++i)
        esperados << i;
    EXPECT_EQ(Numeros(tela->tsComissoes->Prioridades()), esperados);

    tela->qFatPreferencia->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("filial"));
    tela->qFatPreferencia->FieldByName(QStringLiteral("RATEIODESPESAS"))->SetAsString(QStringLiteral("2"));
    EXPECT_TRUE(Clica(tela->ToolNavigator1, nbGravar).isEmpty());
    const int chave = Valor(QStringLiteral("SELECT PK_PREFERENCIA FROM FATPREFERENCIA WHERE DESCRICAO = 'FILIAL'")).toInt();
    ASSERT_GT(chave, 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT METODOESTOQUE FROM FATPREFERENCIA WHERE PK_PREFERENCIA = %1").arg(chave))
                  .toString()
                  .trimmed(),
              QStringLiteral("PERM"));
    EXPECT_EQ(OrdemGravada(chave), todas);
}

TEST_F(ManPrefComTest, CamposObrigatoriosRecusamAGravacao)
{
    struct Caso {
        const char* coluna;
        const char* mensagem;
    } const casos[] = {
        {"DESCRICAO", "O campo Descrição não pode estar em branco!"},
        {"RATEIODESPESAS", "O campo Forma de rateio de despesas não pode estar em branco!"},
        {"METODOESTOQUE", "O campo Tipo não pode estar em branco!"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.coluna);
        auto* tela = AbreConjunto(1);
        ASSERT_TRUE(Clica(tela->ToolNavigator1, nbEditar).isEmpty());
        tela->qFatPreferencia->FieldByName(QStringLiteral("METODOESTOQUE"))->SetAsString(QStringLiteral("PERM"));
        tela->qFatPreferencia->FieldByName(QString::fromLatin1(caso.coluna))->Clear();
        EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{QString::fromUtf8(caso.mensagem)});
        EXPECT_EQ(tela->qFatPreferencia->State(), dsEdit);
        EXPECT_EQ(OrdemGravada(1), (QList<int>{3, 1, 5}));
        Clica(tela->ToolNavigator1, nbCancelar, {IDYES});
    }
}

TEST_F(ManPrefComTest, OrdemComLacunasRenumeradaEReescritaAoGravar)
{
    auto* tela = AbreConjunto(1);
    TAbaPrefComissoes* aba = tela->tsComissoes;
    QList<int> esperada{3, 1, 5};
    for (int regra : TodasAsRegras())
        if (!esperada.contains(regra))
            esperada << regra;
    EXPECT_EQ(Ordem(aba->Prioridades()), esperada);
    EXPECT_EQ(Numeros(aba->Prioridades()).mid(0, 3), (QList<int>{1, 2, 3}));
    EXPECT_EQ(aba->grdPrioridades->item(1, 0)->text(), QStringLiteral("2"));

    ASSERT_TRUE(Clica(tela->ToolNavigator1, nbEditar).isEmpty());
    // The first rule cannot go up, the sixth cannot go down.
    aba->SetLinhaAtual(0);
    EXPECT_FALSE(aba->btnSobe->isEnabled());
    EXPECT_TRUE(aba->btnDesce->isEnabled());
    aba->SetLinhaAtual(5);
    EXPECT_TRUE(aba->btnSobe->isEnabled());
    EXPECT_FALSE(aba->btnDesce->isEnabled());

    // Rule 1 (second) goes up above rule 3.
    aba->SetLinhaAtual(1);
    aba->btnSobe->click();
    std::swap(esperada[0], esperada[1]);
    EXPECT_EQ(Ordem(aba->Prioridades()), esperada);
    EXPECT_EQ(aba->LinhaAtual(), 0);

    EXPECT_TRUE(Clica(tela->ToolNavigator1, nbGravar).isEmpty());
    EXPECT_EQ(OrdemGravada(1), esperada);
    // Every row written again, with new keys.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATPREFERENCIAPRIORCOMISSAO WHERE PK_PREFERENCIAPRIORCOMISSAO "
                                   "IN (901, 902, 903)"))
                  .toInt(),
              0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT MIN(ORDEM) || '-' || MAX(ORDEM) FROM FATPREFERENCIAPRIORCOMISSAO "
                                   "WHERE FK_PREFERENCIA = 1"))
                  .toString(),
              QStringLiteral("1-%1").arg(esperada.size()));
}

// A set whose order was saved once could never be deleted: its priority rows held it.
TEST_F(ManPrefComTest, ConjuntoComOrdemGravadaPodeSerExcluido)
{
    m_db.Execute({"INSERT INTO FATPREFERENCIA (PK_PREFERENCIA, DESCRICAO, RATEIODESPESAS, METODOESTOQUE) "
                  "VALUES (5, 'SOBRA', '1', 'PERM')",
                  "INSERT INTO FATPREFERENCIAPRIORCOMISSAO VALUES (950, 5, 2, 1)"});
    auto* tela = AbreConjunto(5);
    EXPECT_EQ(Clica(tela->ToolNavigator1, nbDeletar, {IDYES}), QStringList{QStringLiteral("Confirma Exclusão?")});
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATPREFERENCIA WHERE PK_PREFERENCIA = 5")).toInt(), 0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATPREFERENCIAPRIORCOMISSAO WHERE FK_PREFERENCIA = 5")).toInt(), 0);
}

TEST_F(ManPrefComTest, FecharRecarregaAsPreferenciasDaEmpresaDaSessao)
{
    TPrefComercial* sessao = RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial();
    ASSERT_NE(sessao, nullptr);
    EXPECT_EQ(sessao->GetFieldAsDecimal(TPrefComercial::PercPartilha), TKxDecimal());
    auto* tela = AbreConjunto(1);
    ASSERT_TRUE(Clica(tela->ToolNavigator1, nbEditar).isEmpty());
    tela->qFatPreferencia->FieldByName(QStringLiteral("METODOESTOQUE"))->SetAsString(QStringLiteral("PERM"));
    tela->qFatPreferencia->FieldByName(QStringLiteral("PERCPARTILHA"))->SetAsString(QStringLiteral("60"));
    EXPECT_TRUE(Clica(tela->ToolNavigator1, nbGravar).isEmpty());
    // Saved but not yet seen by the session.
    EXPECT_EQ(sessao->GetFieldAsDecimal(TPrefComercial::PercPartilha), TKxDecimal());
    EXPECT_TRUE(tela->close());
    TPrefComercial* depois = RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial();
    EXPECT_EQ(depois->GetFieldAsDecimal(TPrefComercial::PercPartilha), TKxDecimal::FromInt(60));
}

TEST_F(ManPrefComTest, RegrasDosCamposDeComissaoEFinanceiro)
{
    auto* tela = AbreConjunto(1);
    ASSERT_TRUE(Clica(tela->ToolNavigator1, nbEditar).isEmpty());
    TKxDataSet* q = tela->qFatPreferencia;

    // Unchecking PIS on revenue zeroes and hides its rate.
    tela->pgcPreferencias->setCurrentWidget(tela->tsComissoes);
    q->FieldByName(QStringLiteral("DEDUZCOMPISFATURAMENTO"))->SetAsString(QStringLiteral("1"));
    q->FieldByName(QStringLiteral("ALQDEDUZPISFATURAMENTO"))->SetAsString(QStringLiteral("1,65"));
    ASSERT_TRUE(tela->tsComissoes->ckbPisFaturamento->isChecked());
    EXPECT_TRUE(tela->tsComissoes->edtAlqPisFaturamento->isVisibleTo(tela));
    tela->tsComissoes->ckbPisFaturamento->click();
    EXPECT_FALSE(tela->tsComissoes->ckbPisFaturamento->isChecked());
    EXPECT_EQ(q->FieldByName(QStringLiteral("ALQDEDUZPISFATURAMENTO"))->AsFloat(), 0.0);
    EXPECT_FALSE(tela->tsComissoes->edtAlqPisFaturamento->isVisibleTo(tela));

    // Answering No on leaving a minimum value puts 10 back.
    auto* minimo = dynamic_cast<TKxExitControl*>(tela->Controle(QStringLiteral("ValorMinimoPCC")));
    ASSERT_NE(minimo, nullptr);
    q->FieldByName(QStringLiteral("VALORMINIMOPCC"))->SetAsString(QStringLiteral("3"));
    {
        TKxScriptedMessageSink sink({IDNO});
        minimo->OnExit(tela->Controle(QStringLiteral("ValorMinimoPCC")));
        ASSERT_EQ(sink.Texts().size(), 1);
        EXPECT_TRUE(sink.Texts().at(0).startsWith(QStringLiteral("Alerta! A alteração deste campo")));
    }
    EXPECT_EQ(q->FieldByName(QStringLiteral("VALORMINIMOPCC"))->AsFloat(), 10.0);

    // Skipping the IRRF accumulation is undone by No.
    auto* dispensa = qobject_cast<QCheckBox*>(tela->Controle(QStringLiteral("DispensarAcumIR")));
    ASSERT_NE(dispensa, nullptr);
    {
        TKxScriptedMessageSink sink({IDNO});
        dispensa->click();
        EXPECT_EQ(sink.Texts().size(), 1);
    }
    EXPECT_FALSE(dispensa->isChecked());

    EXPECT_TRUE(Clica(tela->ToolNavigator1, nbGravar).isEmpty());
    EXPECT_EQ(Valor(QStringLiteral("SELECT DEDUZCOMPISFATURAMENTO || '/' || CAST(ALQDEDUZPISFATURAMENTO AS INTEGER) || "
                                   "'/' || CAST(VALORMINIMOPCC AS INTEGER) || '/' || COALESCE(DISPENSARACUMIR, '0') "
                                   "FROM FATPREFERENCIA WHERE PK_PREFERENCIA = 1"))
                  .toString(),
              QStringLiteral("0/0/10/0"));
}

TEST_F(ManPrefComTest, AbaDeImpressaoListaOsLayoutsEEditarPedeOGerador)
{
    m_db.Execute({"INSERT INTO LAYOUTSXML (PK_LAYOUTSXML, NOME) VALUES ('PV1', 'PEDIDO MATRICIAL')",
                  "UPDATE FATPREFERENCIA SET LAYOUTRPS = '/rel/rps.sr' WHERE PK_PREFERENCIA = 1"});
    auto* tela = AbreConjunto(1);
    tela->pgcPreferencias->setCurrentWidget(tela->tsImpressao);
    auto* matricial = qobject_cast<QComboBox*>(tela->Controle(QStringLiteral("LayoutMatricPedVenda")));
    ASSERT_NE(matricial, nullptr);
    EXPECT_GE(matricial->findText(QStringLiteral("PEDIDO MATRICIAL")), 0);

    const auto hooks = TGeradorRelatorio::Hooks;
    TGeradorRelatorio::Hooks.ExibeModelo = nullptr;
    try {
        tela->tsImpressao->EditaLayoutRps();
        ADD_FAILURE() << "edited without the report host";
    } catch (const EKxError& erro) {
        EXPECT_EQ(erro.Message(), TGeradorRelatorio::MsgIndisponivel);
    }
    QString aberto;
    TGeradorRelatorio::Hooks.ExibeModelo = [&aberto](const QString& arquivo, const QString&) { aberto = arquivo; };
    tela->tsImpressao->EditaLayoutRps();
    TGeradorRelatorio::Hooks = hooks;
    EXPECT_EQ(aberto, QStringLiteral("/rel/rps.sr"));
}

// The series columns held numbers: a series keyed "A1" could not be the default.
TEST_F(ManPrefComTest, SeriesPadraoGuardamAChaveDaSerie)
{
    m_db.Execute({"INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO) VALUES ('A1', 'SERIE A1')",
                  "UPDATE FATPREFERENCIA SET FK_SERIENOTA = 'A1', FK_SERIENOTASAIDA = 'A1' WHERE PK_PREFERENCIA = 1"});
    TPrefComercial preferencias;
    preferencias.LoadByPk(1);
    EXPECT_EQ(preferencias.GetFieldAsString(TPrefComercial::fk_serieNota).trimmed(), QStringLiteral("A1"));
    EXPECT_EQ(preferencias.GetFieldAsString(TPrefComercial::Fk_SerieNotaSaida).trimmed(), QStringLiteral("A1"));
}

}  // namespace manprefcom_test
