// The remittance wizard, offscreen with scripted answers: the titles already
// released come ticked, the confirmation releases or returns each title, No
// writes nothing, a simulation leaves the slips off, the rights and the slip
// screen decide what is offered, and the slips reach the slip screen.
#include "proccnabenvio.h"

#include "bankfilesscreens.h"
#include "dmcnabprocenv.h"
#include "mancrecinstrrecebto.h"

#include "formpadraogeral.h"
#include "kxclientdataset.h"
#include "kxformattext.h"
#include "kxrtfview.h"
#include "kxsql.h"
#include "menutestes.h"
#include "runtimesession.h"
#include "screenregistry.h"
#include "testdatabase.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Stands in for the slip screen: keeps what it was handed at its first show.
class TTelaBoletosTeste final : public TFormPadraoGeral {
    Q_OBJECT
public:
    explicit TTelaBoletosTeste(QWidget* parent = nullptr) : TFormPadraoGeral(parent)
    {
        setObjectName(QStringLiteral("frmEnviarBoleto"));
    }
    static inline QList<TParamsArray> Recebidas;

protected:
    void PopMessage(const TMsgObject& object, const TParamsArray& params) override
    {
        TFormPadraoGeral::PopMessage(object, params);
        Recebidas << params;
    }
};

namespace proccnabenvio_test {

struct Col {
    const char* linha;
    int inicio;
    int fim;
    const char* formato;
    const char* conteudo;
    int decimal;
};

const Col kLayout[] = {
    {"0", 1, 1, "C", "0", 0},
    {"0", 2, 10, "N", "#ARQ_SEQUENCIA", 0},
    {"0", 395, 400, "N", "#ARQ_SEQUENCIA_REG", 0},
    {"1", 1, 1, "C", "1", 0},
    {"1", 4, 14, "N", "#TITULO_NOSSONUMERO", 0},
    {"1", 16, 25, "C", "#TITULO_NUMERO_DOC", 0},
    {"1", 26, 38, "N", "#TITULO_VALOR", 2},
    {"1", 395, 400, "N", "#ARQ_SEQUENCIA_REG", 0},
    {"9", 1, 1, "C", "9", 0},
    {"9", 2, 7, "N", "#ARQ_TITULOS_QTD_TOTAL", 0},
    {"9", 395, 400, "N", "#ARQ_SEQUENCIA_REG", 0},
};

QString Definicao()
{
    TKxFormatText e;
    e.CriaTabelasDefinicao();
    TKxClientDataSet* info = e.InfoGeral();
    info->Append();
    info->FieldByName(QStringLiteral("Descricao"))->SetAsString(QStringLiteral("REMESSA 400"));
    info->FieldByName(QStringLiteral("TamLinha"))->SetAsInteger(400);
    info->FieldByName(QStringLiteral("FormatoNomArq"))->SetAsString(QStringLiteral("CBDDMMSS"));
    info->FieldByName(QStringLiteral("FormatoData"))->SetAsString(QStringLiteral("DDMMAA"));
    info->FieldByName(QStringLiteral("ExtArq"))->SetAsString(QStringLiteral("REM"));
    info->FieldByName(QStringLiteral("ZerosEsquerda"))->SetAsString(QStringLiteral("1"));
    info->FieldByName(QStringLiteral("SeparadorDecimal"))->SetAsString(QStringLiteral("N"));
    info->Post();
    TKxClientDataSet* cols = e.Colunas();
    for (const Col& c : kLayout) {
        cols->Append();
        cols->FieldByName(QStringLiteral("Linha"))->SetAsString(QString::fromLatin1(c.linha));
        cols->FieldByName(QStringLiteral("Descricao"))->SetAsString(QString::fromLatin1(c.conteudo).left(30));
        cols->FieldByName(QStringLiteral("Inicio"))->SetAsInteger(c.inicio);
        cols->FieldByName(QStringLiteral("Fim"))->SetAsInteger(c.fim);
        cols->FieldByName(QStringLiteral("Tamanho"))->SetAsInteger(c.fim - c.inicio + 1);
        cols->FieldByName(QStringLiteral("Formato"))->SetAsString(QString::fromLatin1(c.formato));
        cols->FieldByName(QStringLiteral("Conteudo"))->SetAsString(QString::fromLatin1(c.conteudo));
        cols->FieldByName(QStringLiteral("Decimal"))->SetAsInteger(c.decimal);
        cols->Post();
    }
    return e.GetDefinicao();
}

void SemTelaDeBoletos()
{
    RegisterBankfilesScreens();
    TScreenRegistry::Unregister(QStringLiteral("TfrmEnviarBoleto"));
}

void ComTelaDeBoletos()
{
    RegisterBankfilesScreens();
    TScreenRegistry::Register(QStringLiteral("TfrmEnviarBoleto"), &TTelaBoletosTeste::staticMetaObject,
                              [](QWidget* parent) -> QWidget* { return new TTelaBoletosTeste(parent); });
}

// Profile 1 (bank 237, account 1) writing into a temporary folder; titles of
// April 2026: keys 1 to 3 released (situation 2), 4 open, 5 of another kind.
class ProcCNABEnvio : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_pasta.isValid());
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetERPInfo()->IdCooperador = 1;
        m_db.Execute({
            "UPDATE OR INSERT INTO ALLBANCOS (PK_BANCOS, NOMECOMPLETO) VALUES ('237', 'BANCO TESTE') "
            "MATCHING (PK_BANCOS)",
            "INSERT INTO ALLAGENCIABANCARIA (PK_AGENCIABANCARIA, FK_BANCO, NUMEROAGENCIA) VALUES (1, '237', '1234')",
            "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, FK_AGENCIABANCARIA, NUMERO, DESCRICAO) "
            "VALUES (1, 1, 1, '5678', 'COBRANCA')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, TIPOPESSOA) VALUES (100, 'CLIENTE', '1', 'J')",
            "INSERT INTO FINCNABDEF (PK_CNABDEF, FK_EMPRESAS, DESCRICAO, NROBANCO, ARQ_SEQUENCIA, "
            "NOSSONUMERO_SEQUENCIA) VALUES (1, 1, 'BRADESCO', 237, 10, 500)",
            "INSERT INTO FINCNABDEFLINKCTACORR (PK_CNABDEFLINKCTACORR, FK_CNABDEF, FK_CONTACORRENTE) VALUES (1, 1, 1)",
            "INSERT INTO FININSTRUCAOCOBBANCO (PK_INSTRUCAOCOBBANCO, FK_BANCOS, CODIGO, DESCRICAO) "
            "VALUES (7, '237', '06', 'PROTESTAR')",
        });
        kxsql::Exec(C(), QStringLiteral("INSERT INTO ALLEDILAYOUT (PK_EDILAYOUT, DESCRICAO, EDILAYOUT) "
                                        "VALUES (1, 'REMESSA', :D)"),
                    {{"D", Definicao()}});
        kxsql::Exec(C(), QStringLiteral("UPDATE FINCNABDEF SET FK_EDILAYOUTENVIO = 1, CAMINHOARQUIVO = :P"),
                    {{"P", m_pasta.path()}});
        const struct {
            int chave;
            const char* numero;
            const char* valor;
            int situacao;
            const char* tipo;
        } titulos[] = {
            {1, "NF-003", "100.00", 2, "R"}, {2, "NF-001", "250.50", 2, "R"}, {3, "NF-002", "10.00", 2, "R"},
            {4, "NF-004", "70.00", 1, "R"},  {5, "NF-005", "80.00", 2, "D"},
        };
        for (const auto& t : titulos)
            kxsql::Exec(C(),
                        QStringLiteral("INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DESCRICAO, "
                                       "FK_INDICE, FK_TIPODOC, FK_SITUACAO, FK_ORIGEMDOC, DTEMISSAO, DTVENCIMENTO, "
                                       "VALORPARCELA, FK_CONTACORRENTE, FK_TIPOCOBRANCA) VALUES (:K, 1, 100, :N, "
                                       "'TITULO', 'R$', 100, :S, 1000, '2026-03-02', '2026-04-02', "
                                       "CAST(:V AS NUMERIC(18,4)), 1, :T)"),
                        {{"K", t.chave}, {"N", t.numero}, {"V", t.valor}, {"S", t.situacao}, {"T", t.tipo}});
        TTelaBoletosTeste::Recebidas.clear();
    }

    void TearDown() override
    {
        KxSetModalRunner(nullptr);
        for (TprocCNABEnvio* w : m_telas) {
            w->hide();
            w->DestroyForm();
            delete w;
        }
        m_telas.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TprocCNABEnvio* Abre()
    {
        auto* w = new TprocCNABEnvio;
        m_telas << w;
        w->CreateForm();
        w->show();
        w->dtInicial->setDate(QDate(2026, 4, 1));
        w->dtFinal->setDate(QDate(2026, 4, 30));
        return w;
    }

    // Avançar, with the boxes it raises recorded and answered from the list.
    static QStringList Avanca(TprocCNABEnvio* w, std::initializer_list<int> respostas = {})
    {
        TKxScriptedMessageSink sink(respostas);
        w->btContinuar->click();
        return sink.Texts();
    }

    // The titles' grid: "document:ticked" per row.
    static QStringList Grade(TprocCNABEnvio* w)
    {
        QStringList linhas;
        for (int i = 0; i < w->dbgTitulos->rowCount(); ++i)
            linhas << w->dbgTitulos->item(i, 1)->text() + (w->Selecionado(i) ? QStringLiteral(":x") : QString());
        return linhas;
    }

    QString Coluna(const QString& sql) const
    {
        const auto linhas = kxsql::Select(C(), sql);
        return linhas.isEmpty() ? QString() : kxsql::Text(linhas[0][0]);
    }
    QString Situacoes() const
    {
        return Coluna(QStringLiteral("SELECT LIST(FK_SITUACAO, '') FROM (SELECT * FROM FINCREC ORDER BY PK_CREC)"));
    }
    QStringList Arquivos() const { return QDir(m_pasta.path()).entryList(QDir::Files | QDir::Hidden); }
    TKxConnection* C() const { return m_db.Connection(); }

    TKxTestDatabase m_db;
    QTemporaryDir m_pasta;
    QList<TprocCNABEnvio*> m_telas;
};

TEST_F(ProcCNABEnvio, ReleasedTitlesComeTickedAndAnUntickedOneReturnsToPending)
{
    auto* w = Abre();
    w->Simulacao->setChecked(false);
    EXPECT_EQ(Avanca(w), QStringList());
    ASSERT_EQ(w->pgcProcess->currentIndex(), 1);
    EXPECT_EQ(Grade(w), QStringList({"NF-001:x", "NF-002:x", "NF-003:x", "NF-004"}));
    EXPECT_EQ(w->EdtTotal->text(), QStringLiteral("Selec.: 3, Total: R$ 360,50"));
    EXPECT_TRUE(w->btContinuar->isEnabled());

    w->SetSelecionado(1, false);
    EXPECT_EQ(w->EdtTotal->text(), QStringLiteral("Selec.: 2, Total: R$ 350,50"));
    const QStringList caixas = Avanca(w, {IDYES});
    ASSERT_EQ(caixas.size(), 2);
    EXPECT_EQ(caixas[0], QStringLiteral("Os titulos Selecionados serão enviados para o arquivo de Remessa e "
                                        "posteriormente para o banco.\r\nSelec.: 2, Total: R$ 350,50\r\nDeseja "
                                        "proseguir com a geração do Arquivo de Remessa ?"));
    EXPECT_EQ(caixas[1], QStringLiteral("Processo Terminado!"));
    EXPECT_EQ(w->pgcProcess->currentIndex(), 3);
    EXPECT_FALSE(w->btVoltar->isVisible());
    EXPECT_EQ(Situacoes(), "44112");
    EXPECT_EQ(Arquivos().size(), 1);
    EXPECT_TRUE(w->Resumo->toPlainText().contains(QStringLiteral("Qtd. de Titulos Enviados: \t\t2")))
        << w->Resumo->toPlainText().toStdString();
    EXPECT_TRUE(TTelaBoletosTeste::Recebidas.isEmpty());
}

TEST_F(ProcCNABEnvio, AnsweringNoLeavesEverySituationAndWritesNoFile)
{
    auto* w = Abre();
    w->Simulacao->setChecked(false);
    Avanca(w);
    w->SetSelecionado(3, true);
    EXPECT_EQ(Avanca(w, {IDNO}).size(), 1);
    EXPECT_EQ(w->pgcProcess->currentIndex(), 2);
    EXPECT_FALSE(w->btContinuar->isEnabled());
    EXPECT_EQ(Situacoes(), "22212");
    EXPECT_TRUE(Arquivos().isEmpty());
    EXPECT_EQ(Coluna("SELECT ARQ_SEQUENCIA || '/' || NOSSONUMERO_SEQUENCIA FROM FINCNABDEF"), "10/500");
}

TEST_F(ProcCNABEnvio, FailedConfirmationStaysOnTheTitlesWithNothingSaved)
{
    m_db.Execute({"CREATE EXCEPTION E_TESTE_ENVIO 'titulo bloqueado'",
                  "CREATE TRIGGER TR_TESTE_ENVIO FOR FINCREC BEFORE UPDATE AS BEGIN "
                  "IF (NEW.PK_CREC = 4) THEN EXCEPTION E_TESTE_ENVIO; END"});
    auto* w = Abre();
    w->Simulacao->setChecked(false);
    Avanca(w);
    w->SetSelecionado(1, false);
    w->SetSelecionado(3, true);
    const QStringList caixas = Avanca(w, {IDYES});
    ASSERT_EQ(caixas.size(), 2);
    EXPECT_TRUE(caixas[1].contains(QStringLiteral("titulo bloqueado"))) << caixas[1].toStdString();
    EXPECT_EQ(w->pgcProcess->currentIndex(), 1);
    EXPECT_EQ(Situacoes(), "22212");
    EXPECT_TRUE(Arquivos().isEmpty());
}

TEST_F(ProcCNABEnvio, SimulationTurnsTheSlipsOffAndWritesSequenceOne)
{
    auto* w = Abre();
    EXPECT_TRUE(w->Simulacao->isChecked());
    EXPECT_FALSE(w->pnlBoletos->isEnabled());
    EXPECT_EQ(Avanca(w), QStringList({QStringLiteral("Atenção, a opção SIMULAÇÃO está marcada.")}));
    const QStringList caixas = Avanca(w, {IDYES});
    ASSERT_EQ(caixas.size(), 2);
    EXPECT_EQ(caixas[1], QStringLiteral("Simulação Concluída! Os Títulos não sofreram modificações."));
    EXPECT_TRUE(w->Resumo->toPlainText().contains(QStringLiteral("Sequencia do Arquivo: \t\t1")));
    EXPECT_EQ(Coluna("SELECT ARQ_SEQUENCIA || '/' || NOSSONUMERO_SEQUENCIA FROM FINCNABDEF"), "10/500");
    // The simulation returns the written titles to pending.
    EXPECT_EQ(Situacoes(), "11112");
}

TEST_F(ProcCNABEnvio, SelectionButtonsDriveTheCountAndAdvance)
{
    auto* w = Abre();
    Avanca(w, {IDOK});
    w->btnDesmarcarTodos->click();
    EXPECT_EQ(w->QtdSelecionados(), 0);
    EXPECT_EQ(w->EdtTotal->text(), QStringLiteral("Selec.: 0, Total: R$ 0,00"));
    EXPECT_FALSE(w->btContinuar->isEnabled());
    w->btnMarcarTodos->click();
    EXPECT_EQ(w->EdtTotal->text(), QStringLiteral("Selec.: 4, Total: R$ 430,50"));
    EXPECT_TRUE(w->btContinuar->isEnabled());
    w->SetSelecionado(0, false);
    w->SetSelecionado(0, false);
    EXPECT_EQ(w->QtdSelecionados(), 3);
    EXPECT_EQ(w->TotalSelecionado(), TKxDecimal(18000, 2));
}

// The frame follows the current title; protest days free the instructions only below 1.
TEST_F(ProcCNABEnvio, InstructionFrameFollowsTheTitleAndProtestDisablesInstructions)
{
    auto* w = Abre();
    w->Simulacao->setChecked(false);
    Avanca(w);
    TmanCRecInstrRecebto* f = w->frmInstrucoes;
    EXPECT_EQ(f->Titulo(), 2);
    ASSERT_EQ(f->FK_InstrucaoCobBanco1->count(), 2);
    EXPECT_TRUE(f->FK_InstrucaoCobBanco1->isEnabled());
    f->FK_InstrucaoCobBanco1->setCurrentIndex(1);
    f->DiasProtesto->setValue(3);
    EXPECT_FALSE(f->FK_InstrucaoCobBanco1->isEnabled());
    EXPECT_FALSE(f->FK_InstrucaoCobBanco2->isEnabled());
    f->DiasProtesto->setValue(0);
    EXPECT_TRUE(f->FK_InstrucaoCobBanco2->isEnabled());
    f->NumBancario->setText(QStringLiteral("123"));
    f->DiasProtesto->setValue(4);
    ASSERT_TRUE(f->ValidaDados());
    w->dbgTitulos->setCurrentCell(3, 1);
    EXPECT_EQ(f->Titulo(), 4);
    EXPECT_EQ(f->DiasProtesto->value(), 0);
    w->dbgTitulos->setCurrentCell(0, 1);
    EXPECT_EQ(f->NumBancario->text(), QStringLiteral("123"));

    // An unreadable late-payment value is refused where it was typed.
    f->ValorMoraDiaria->setText(QStringLiteral("abc"));
    {
        TKxScriptedMessageSink sink;
        EXPECT_FALSE(f->ValidaDados());
        EXPECT_EQ(sink.Texts(), QStringList({QString::fromUtf8("Valor da mora diária inválido!")}));
    }
    f->ValorMoraDiaria->setText(QStringLiteral("0,00"));
    Avanca(w, {IDYES});
    EXPECT_EQ(Coluna("SELECT NUMBANCARIO || '/' || DIASPROTESTO || '/' || FK_INSTRUCAOCOBBANCO1 FROM FINCREC "
                     "WHERE PK_CREC = 2"),
              "123/4/7");
}

TEST_F(ProcCNABEnvio, WithoutProfileTheWizardStaysOnTheFilters)
{
    m_db.Execute({"DELETE FROM FINCNABDEFLINKCTACORR", "DELETE FROM FINCNABDEF"});
    TKxScriptedMessageSink sink;
    auto* w = Abre();
    EXPECT_EQ(sink.Count(), 0);
    EXPECT_FALSE(w->btContinuar->isEnabled());
    w->pgcProcess->setCurrentIndex(1);
    EXPECT_EQ(sink.Texts(), QStringList({QString::fromUtf8("Obrigatório informar o perfil para o CNAB!")}));
    EXPECT_EQ(w->pgcProcess->currentIndex(), 0);
    EXPECT_FALSE(w->btContinuar->isEnabled());
}

TEST_F(ProcCNABEnvio, ChoicesAreKeptForTheNextTime)
{
    {
        auto* w = Abre();
        w->Simulacao->setChecked(false);
        w->SetOpcaoBoletos(1);
        Avanca(w);
        Avanca(w, {IDYES});
        ASSERT_EQ(w->pgcProcess->currentIndex(), 3);
        w->btContinuar->click();
    }
    auto* w = Abre();
    EXPECT_FALSE(w->Simulacao->isChecked());
    EXPECT_EQ(w->OpcaoBoletos(), 1);
    EXPECT_TRUE(w->btnDadosAdicionais->isEnabled());
}

// Rights and the slip screen decide what page 0 offers.
TEST_F(ProcCNABEnvio, OtherCompaniesAndSlipsNeedTheirRightsAndTheSlipScreen)
{
    {
        auto* w = Abre();
        EXPECT_FALSE(w->chkTitOutEmp->isVisibleTo(w));
        EXPECT_FALSE(w->pnlBoletos->isVisibleTo(w));
    }
    {
        TKxMenuTeste menu(m_db, SemTelaDeBoletos);
        auto* w = Abre();
        EXPECT_TRUE(w->chkTitOutEmp->isVisibleTo(w));
        EXPECT_FALSE(w->pnlBoletos->isVisibleTo(w));
    }
    TKxMenuTeste menu(m_db, ComTelaDeBoletos);
    auto* w = Abre();
    EXPECT_TRUE(w->pnlBoletos->isVisibleTo(w));
    TScreenRegistry::Unregister(QStringLiteral("TfrmEnviarBoleto"));
}

TEST_F(ProcCNABEnvio, SlipsOfTheWrittenTitlesReachTheSlipScreen)
{
    // The slip screen's leaf, as its area will make it, so that the cell may open it.
    m_db.Execute({"EXECUTE PROCEDURE SP_MENU_FOLHA('actFinRec', 'actFinRecEnviarBoleto', 'Gerar / Enviar Boletos', "
                  "'0', 5)"});
    TKxMenuTeste menu(m_db, ComTelaDeBoletos);
    QString modal;
    KxSetModalRunner([&](QDialog* tela) {
        modal = QString::fromLatin1(tela->metaObject()->className());
        tela->show();
        return int(QDialog::Accepted);
    });
    auto* w = Abre();
    ASSERT_TRUE(w->pnlBoletos->isVisibleTo(w));
    w->Simulacao->setChecked(false);
    w->SetOpcaoBoletos(2);
    Avanca(w);
    w->SetSelecionado(2, false);
    const QStringList caixas = Avanca(w, {IDYES});
    EXPECT_EQ(w->pgcProcess->currentIndex(), 3) << caixas.join('|').toStdString();
    TScreenRegistry::Unregister(QStringLiteral("TfrmEnviarBoleto"));

    EXPECT_EQ(modal, QStringLiteral("TTelaBoletosTeste"));
    ASSERT_EQ(TTelaBoletosTeste::Recebidas.size(), 1) << caixas.join('|').toStdString();
    const TParamsArray& p = TTelaBoletosTeste::Recebidas[0];
    ASSERT_EQ(p.size(), 8);
    EXPECT_EQ(p[0].toString(), QStringLiteral("REMESSACNAB"));
    EXPECT_TRUE(p[1].toBool());
    EXPECT_EQ(p[3].toString(), QStringLiteral("V"));
    EXPECT_EQ(p[4].toDate(), QDate(2026, 4, 1));
    EXPECT_EQ(p[5].toDate(), QDate(2026, 4, 30));
    QStringList chaves;
    for (const QVariant& c : p[6].toList())
        chaves << c.toString();
    EXPECT_EQ(chaves, QStringList({"2", "3"}));
    QStringList nossos;
    for (const QVariant& par : p[7].toList())
        nossos << par.toList().value(0).toString() + QLatin1Char('=') + par.toList().value(1).toString();
    EXPECT_EQ(nossos, QStringList({"2=501", "3=502"}));
    EXPECT_EQ(Situacoes(), "14412");
}

}  // namespace proccnabenvio_test

#include "proccnabenvio_test.moc"
