// The borderô: its layout file, the page printed from it, the recording of a
// new one with its write-offs, and the reprint that records nothing.
#include "borderoimpressao.h"

#include "borderodao.h"
#include "dlgselprinter.h"
#include "fintestes.h"
#include "kxconnection.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxlocatecode.h"
#include "kxwaitsink.h"
#include "kxprintertext.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "procbordero.h"
#include "testdatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QDir>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace borderoimpressao_test {

const QString kSemErro = QString::fromUtf8("<sem exceção>");

class BorderoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fintestes::SessaoPadrao();
        m_db.Execute({"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR) VALUES (200, "
                      "'FORNECEDOR TESTE DE NOME LONGO', '0', '1')",
                      "UPDATE OR INSERT INTO ALLBANCOS (PK_BANCOS, NOMECOMPLETO) VALUES ('237', 'BANCO') "
                      "MATCHING (PK_BANCOS)",
                      "INSERT INTO ALLAGENCIABANCARIA (PK_AGENCIABANCARIA, FK_BANCO, NUMEROAGENCIA, DIGITO) "
                      "VALUES (10, '237', '1234', '5')",
                      fintestes::kContaCaixa,
                      "UPDATE ALLCONTACORRENTE SET FK_AGENCIABANCARIA = 10, NUMERO = '9876', DIGITO = '0' "
                      "WHERE PK_CONTACORRENTE = 1"});
        // 100,00 paid; 50,00 with 2,00 interest; nothing typed on a 30,00 title.
        Titulo(1, "P-1", "100", "100", "0");
        Titulo(2, "P-2", "50", "50", "2");
        Titulo(3, "P-3", "30", "0", "0");
        m_pasta = m_dir.path();
        TDlgSelPrinter::ModalRunner = [this](QComboBox*, QComboBox*) {
            ++m_dialogos;
            return m_confirma;
        };
        m_impressora.FileName = QDir(m_pasta).filePath(QStringLiteral("saida.prn"));
    }

    void TearDown() override { TDlgSelPrinter::ModalRunner = nullptr; }

    void Titulo(int chave, const char* numero, const char* parcela, const char* pago, const char* juros)
    {
        const QVariantMap p{{"K", chave}, {"N", numero}, {"V", parcela}, {"P", pago}, {"J", juros}};
        kxsql::Exec(C(),
                    "INSERT INTO FINCPAG (PK_CPAG, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DESCRICAO, FK_INDICE, FK_TIPODOC, "
                    "FK_SITUACAO, FK_ORIGEMDOC, DTEMISSAO, DTENTRADA, DTVENCIMENTO, DTPREVISAOPAG, VALORPARCELA, "
                    "FK_CONTACORRENTE) VALUES (:K, 1, 200, :N, 'TITULO', 'R$', 125, 22, 1000, '2026-03-02', "
                    "'2026-03-02', '2026-04-02', '2026-04-02', CAST(:V AS NUMERIC(18,4)), 1)",
                    p);
        kxsql::Exec(C(),
                    "INSERT INTO FINCPAGDOCBAIXA (PK_CPAGDOCBAIXA, FK_TIPODOC, FK_SITUACAO, FK_CONTACORRENTE, "
                    "DTPAGAMENTO, VALORDOCTOPAG, VALORJUROSPAG) VALUES (:K, 125, 22, 1, '2026-03-10', "
                    "CAST(:P AS NUMERIC(18,4)), CAST(:J AS NUMERIC(18,4)))",
                    p);
        kxsql::Exec(C(), "INSERT INTO FINCPAGDOCBAIXALINK (PK_CPAGDOCBAIXALINK, FK_CPAG, FK_CPAGDOCBAIXA) "
                         "VALUES (:K, :K, :K)", p);
    }

    TKxConnection* C() const { return m_db.Connection(); }
    QString Coluna(const QString& sql) const { return fintestes::Coluna(C(), sql); }

    QVector<TTituloBordero> Pendentes()
    {
        TFiltroBordero filtro;
        filtro.banco = QStringLiteral("237");
        return TBorderoImpressao::Titulos(TBorderoDAO::SqlTitulos(1, filtro));
    }

    QString Emite(const QString& numero)
    {
        return fintestes::MensagemDe([&] {
            TBorderoImpressao::EmiteNovo(m_impressora, numero, QDate(2026, 3, 12), TBorderoImpressao::Conta(1),
                                         Pendentes(), m_pasta);
        });
    }

    TKxTestDatabase m_db;
    QTemporaryDir m_dir;
    QString m_pasta;
    TKxPrinterText m_impressora;
    int m_dialogos = 0;
    bool m_confirma = true;
};

// 100,00, 52,00 and 30,00 print on consecutive lines at the layout's places,
// the file gets exactly the page, and the borderô is recorded with 182,00,
// payee "BORDERO" and each title's write-off completed.
TEST_F(BorderoTest, NewBorderoPrintsThePageAndRecordsIt)
{
    ASSERT_EQ(Pendentes().size(), 3);
    EXPECT_EQ(Emite(QStringLiteral("15")), kSemErro);
    const QStringList& pagina = m_impressora.Pagina();
    ASSERT_EQ(pagina.size(), 45);
    EXPECT_EQ(pagina[5].mid(20, 6), "1234-5");
    EXPECT_EQ(pagina[6].mid(5, 6), "9876-0");
    EXPECT_EQ(pagina[9].mid(2, 3), "P-1");
    EXPECT_EQ(pagina[9].mid(12, 22), "FORNECEDOR TESTE DE NO");
    const char* const valores[] = {"         100,00", "          52,00", "          30,00"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pagina[9 + i].mid(34, 15), valores[i]) << i;
    EXPECT_EQ(pagina[37].mid(34, 15), "         182,00");
    EXPECT_EQ(pagina[40].mid(5, 10), "12/03/2026");
    QFile saida(m_impressora.FileName);
    ASSERT_TRUE(saida.open(QIODevice::ReadOnly));
    EXPECT_EQ(saida.readAll(), m_impressora.BytesDaPagina());

    EXPECT_EQ(Coluna("SELECT NUMCHEQUE || '/' || FK_TIPODOC || '/' || CAST(VALORCHEQUE AS NUMERIC(18,2)) || '/' || "
                     "FAVORECIDO || '/' || DTEMISSAO || '/' || FK_INDICE FROM FINCHEQUE"),
              "15/125/182.00/BORDERO/2026-03-12/R$");
    EXPECT_EQ(Coluna("SELECT LIST(FK_CPAGDOCBAIXA, ',') FROM (SELECT FK_CPAGDOCBAIXA FROM FINCPAGCHEQUELINK "
                     "ORDER BY FK_CPAGDOCBAIXA)"),
              "1,2,3");
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAGDOCBAIXA WHERE FK_SITUACAO IN (9, 10)"), "3");

    // The reprint lists the borderô's write-offs whatever the filters, with
    // its own date, and records nothing.
    QFile::remove(m_impressora.FileName);
    const QString cheque = Coluna("SELECT PK_CHEQUE FROM FINCHEQUE");
    const auto titulos = TBorderoImpressao::Titulos(TBorderoDAO::SqlReimpressao(1, cheque.toLongLong()));
    ASSERT_EQ(titulos.size(), 3);
    EXPECT_TRUE(Pendentes().isEmpty());
    EXPECT_TRUE(TBorderoImpressao::Reimprime(m_impressora, QDate(2026, 3, 12), TBorderoImpressao::Conta(1), titulos,
                                             m_pasta));
    EXPECT_EQ(m_impressora.Pagina()[37].mid(34, 15), "         182,00");
    EXPECT_EQ(m_impressora.Pagina()[40].mid(5, 10), "12/03/2026");
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCHEQUE"), "1");
}

// Refusals before the printer: a number in use, an empty number; a cancelled
// dialog prints and records nothing.
TEST_F(BorderoTest, NothingIsPrintedOrRecordedWhenRefusedOrCancelled)
{
    m_confirma = false;
    EXPECT_EQ(Emite(QStringLiteral("15")), kSemErro);
    EXPECT_EQ(m_dialogos, 1);
    EXPECT_FALSE(QFile::exists(m_impressora.FileName));
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCHEQUE"), "0");
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAGDOCBAIXA WHERE FK_SITUACAO = 22"), "3");

    kxsql::Exec(C(), "INSERT INTO FINCHEQUE (PK_CHEQUE, NUMCHEQUE, FK_TIPODOC, SITUACAOCHEQUE) VALUES (90, '15', 125, 1)");
    EXPECT_EQ(Emite(QStringLiteral("15")), QString::fromUtf8("Número de Borderô já existe!"));
    EXPECT_EQ(Emite(QStringLiteral(" 0 ")), QString::fromUtf8("Entre com o número do Borderô para impressão !"));
    EXPECT_EQ(m_dialogos, 1);
}

// A missing layout file is written with the default lines and used at once;
// a bank code that is not one is refused and names no file.
TEST_F(BorderoTest, MissingLayoutFileIsWrittenWithTheDefaults)
{
    const QString arquivo = QDir(m_pasta).filePath(QStringLiteral("b237_bor.lay"));
    ASSERT_FALSE(QFile::exists(arquivo));
    const auto layout = TBorderoImpressao::CarregaLayout(QStringLiteral("237"), m_pasta);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    EXPECT_EQ(QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              TBorderoImpressao::LayoutPadrao());
    EXPECT_EQ(layout.value("AlturaDaFolhaEmCC"), 45);
    EXPECT_EQ(layout.value("c_Valor"), 35);
    EXPECT_EQ(QDir(m_pasta).entryList(QDir::Files), QStringList{QStringLiteral("b237_bor.lay")});

    for (const char* banco : {"", "0", "../x"})
        EXPECT_TRUE(fintestes::MensagemDe([&] { TBorderoImpressao::CarregaLayout(QString::fromLatin1(banco), m_pasta); })
                        .startsWith(QString::fromUtf8("-Arquivo de layout de \"bordero\"")))
            << banco;
}

// The filters reach the query as parameters, never as text, and each one
// narrows the rows.
TEST_F(BorderoTest, FiltersAreBoundAndNarrowTheTitles)
{
    struct Caso {
        const char* nome;
        TFiltroBordero filtro;
        int linhas;
    };
    TFiltroBordero semBanco;
    TFiltroBordero outroBanco;
    outroBanco.banco = QStringLiteral("341");
    TFiltroBordero documento;
    documento.numDocto = QStringLiteral("P-2");
    TFiltroBordero aspas;
    aspas.numDocto = QStringLiteral("D'AVILA");
    TFiltroBordero depois;
    depois.pagamentoInicial = QDate(2026, 3, 11);
    TFiltroBordero periodo;
    periodo.pagamentoInicial = QDate(2026, 3, 1);
    periodo.pagamentoFinal = QDate(2026, 3, 31);
    periodo.cliFor = 200;
    const Caso casos[] = {{"sem filtro", semBanco, 3},  {"outro banco", outroBanco, 0}, {"documento", documento, 1},
                          {"aspas", aspas, 0},          {"depois", depois, 0},         {"período", periodo, 3}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const TSqlComando comando = TBorderoDAO::SqlTitulos(1, caso.filtro);
        EXPECT_FALSE(comando.Sql.contains(QLatin1Char('\'')));
        EXPECT_EQ(TBorderoImpressao::Titulos(comando).size(), caso.linhas);
    }
    const QString oracle = TBorderoDAO::SqlTitulos(1, aspas, true).Sql;
    EXPECT_TRUE(oracle.startsWith("SELECT DISTINCT * FROM (SELECT cp.")) << oracle.toStdString();
    EXPECT_TRUE(oracle.endsWith("ORDER BY baixa.DtPagamento, cp.NumDocto)"));
}

// The wizard as payables drive it: presets, Avançar, "Marcar Todos" and
// "Imprimir"; page 2 without a bank loads nothing and says why.
TEST_F(BorderoTest, WizardPrintsThePresetBorderoAndAsksForABank)
{
    QStringList esperas;
    const TKxWaitSink anterior = KxSetWaitSink({[&esperas](const QString& texto, int) { esperas << texto; }, {}, {}});
    struct Restaura {
        TKxWaitSink sink;
        ~Restaura() { KxSetWaitSink(sink); }
    } restaura{anterior};
    TKxScriptedMessageSink mensagens;
    {
        TprocBordero tela;
        tela.btContinuarClick();
        EXPECT_EQ(mensagens.Texts(), QStringList{QString::fromUtf8("Selecione o banco p/ impressão dos Borderôs")});
        EXPECT_EQ(tela.grdTitulos->rowCount(), 0);
        EXPECT_FALSE(tela.btImprimir->isEnabled());
    }
    mensagens.Clear();
    mensagens.Answer(IDYES);
    TprocBordero tela;
    tela.SetPastaLayout(m_pasta);
    tela.Impressora().FileName = m_impressora.FileName;
    tela.SetData(tela.DtInicial, QDate(2026, 3, 1));
    tela.SetData(tela.DtFinal, QDate(2026, 3, 31));
    tela.chkBanco->setChecked(true);
    tela.SetBanco(QStringLiteral("237"));
    tela.NumBorderoImp->setText(QStringLiteral("15"));
    tela.SetData(tela.DtEmissao, QDate(2026, 3, 12));
    tela.SetContaCorrente(1);
    tela.btContinuarClick();
    EXPECT_EQ(tela.pgcProcess->currentIndex(), 1);
    EXPECT_EQ(tela.grdTitulos->rowCount(), 3);
    EXPECT_FALSE(tela.btImprimir->isEnabled());
    tela.btMarcarTodos->click();
    EXPECT_TRUE(tela.btImprimir->isEnabled());
    tela.btImprimir->click();
    EXPECT_TRUE(tela.Emitido);
    EXPECT_EQ(mensagens.Texts(), QStringList({QString::fromUtf8("Confirma emissão do Borderô [15] dos títulos selecionados ?"),
                                              QString::fromUtf8("Final de Impressão !")}));
    EXPECT_EQ(Coluna("SELECT CAST(VALORCHEQUE AS NUMERIC(18,2)) || '/' || FAVORECIDO FROM FINCHEQUE"), "182.00/BORDERO");
    EXPECT_EQ(tela.grdTitulos->rowCount(), 0);
    EXPECT_EQ(esperas, QStringList({QString::fromUtf8("Carregando informações ..."),
                                    QString::fromUtf8("Imprimindo Borderôs ..."),
                                    QString::fromUtf8("Carregando informações ...")}));
}

// The masked date fields and their pickers keep each other in step; an empty
// field takes the server date when its picker is entered; a blank issue date
// is refused before anything prints.
TEST_F(BorderoTest, DateFieldsFollowTheirPickers)
{
    TKxScriptedMessageSink mensagens;
    TprocBordero tela;
    EXPECT_EQ(tela.DtInicial->text().left(3), "01/");
    tela.dtpFinal->setDate(QDate(2026, 3, 20));
    EXPECT_EQ(tela.DtFinal->text(), "20/03/2026");
    EXPECT_EQ(TprocBordero::Data(tela.DtFinal), QDate(2026, 3, 20));

    tela.DtInicial->setText(QStringLiteral("050326"));
    ASSERT_TRUE(tela.DtInicial->OnExit);
    tela.DtInicial->OnExit(tela.DtInicial);
    EXPECT_EQ(tela.DtInicial->text(), "05/03/2026");
    EXPECT_EQ(tela.dtpInicial->date(), QDate(2026, 3, 5));

    tela.DtIniEmisBordero->clear();
    EXPECT_FALSE(TprocBordero::Data(tela.DtIniEmisBordero).isValid());
    QFocusEvent entrada(QEvent::FocusIn);
    QCoreApplication::sendEvent(tela.dtpIniEmisBordero, &entrada);
    const QDate hoje = TprocBordero::Data(tela.DtIniEmisBordero);
    EXPECT_TRUE(hoje.isValid());
    EXPECT_EQ(tela.dtpIniEmisBordero->date(), hoje);

    tela.DtFimEmisBordero->setText(QStringLiteral("99/99/2026"));
    EXPECT_THROW(TprocBordero::Data(tela.DtFimEmisBordero), EKxError);

    tela.SetBanco(QStringLiteral("237"));
    tela.SetContaCorrente(1);
    tela.NumBorderoImp->setText(QStringLiteral("16"));
    tela.SetData(tela.DtEmissao, QDate());
    tela.Imprimir();
    EXPECT_EQ(mensagens.Texts(),
              QStringList{QString::fromUtf8("Informe a Data de Emissão do Borderô para impressão !")});
    EXPECT_EQ(m_dialogos, 0);
}

// The look-ups: suppliers only, and the accounts of the session company.
TEST_F(BorderoTest, LookupsKeepToSuppliersAndTheSessionCompany)
{
    m_db.Execute({"UPDATE OR INSERT INTO ALLEMPRESAS (PK_EMPRESAS, NOMEEMPRESA) VALUES (2, 'FILIAL') "
                  "MATCHING (PK_EMPRESAS)",
                  "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, NUMERO, DESCRICAO) "
                  "VALUES (2, 2, '555', 'FILIAL')",
                  "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR) VALUES (201, 'SO CLIENTE', '1', '0')"});
    TprocBordero tela;
    EXPECT_TRUE(tela.edContaCorrente->LocalizaValor(1));
    EXPECT_FALSE(tela.edContaCorrente->LocalizaValor(2));
    EXPECT_TRUE(tela.edCliFor->LocalizaValor(200));
    EXPECT_FALSE(tela.edCliFor->LocalizaValor(201));
    EXPECT_TRUE(tela.edBanco->LocalizaValor(QStringLiteral("237")));
    tela.SetCliFor(200);
    tela.chkCliente->setChecked(true);
    EXPECT_EQ(tela.CliFor(), 200);
    tela.SetContaCorrente(0);
    EXPECT_EQ(tela.ContaCorrente(), 0);
}

} // namespace borderoimpressao_test
