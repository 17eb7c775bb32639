// Cheque printing: the layout with its defaults, the words lines, the text
// printer's pages, numbering and reprinting, the user's confirmation and the
// recording of the confirmed cheques only; the issue form and the
// confirmation dialog offscreen.
#include "chequeimpressao.h"
#include "impressoracheque.h"
#include "manchequeconfirma.h"
#include "manconsdoctoscheque.h"
#include "posicionadorcheque.h"
#include "printcheque.h"

#include "fintestes.h"
#include "formlauncher.h"
#include "grxmlprop.h"
#include "grxmlreader.h"
#include "kxconnection.h"
#include "kxedit.h"
#include "kxmessagesink.h"
#include "kxprintertext.h"
#include "kxsql.h"
#include "testdatabase.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTableWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace printcheque_test {

// A layout as the cheque-layout register writes it: page properties at the
// top and one macro label per field.
struct TMacro {
    const char* nome;
    int linha, coluna, colunas;
};

QString Layout(const QString& tipo, const QVector<TMacro>& macros, const QVector<QPair<QString, QString>>& props = {})
{
    TGRXMLReader r;
    r.SetActive(true);
    r.ForceProp(QStringLiteral("TypePrinter"))->SetTypedValue(QStringLiteral("String"), tipo);
    for (const auto& p : props) {
        bool numero = false;
        const double valor = p.second.toDouble(&numero);
        if (numero)
            r.ForceProp(p.first)->SetTypedValue(QStringLiteral("Float"), valor);
        else
            r.ForceProp(p.first)->SetTypedValue(QStringLiteral("String"), p.second);
    }
    int i = 0;
    for (const TMacro& m : macros) {
        const QString base = QStringLiteral("Objects.Object.Obj%1.").arg(++i);
        r.ForceProp(base + "Text")->SetTypedValue(QStringLiteral("String"), QStringLiteral("[%1]").arg(m.nome));
        r.ForceProp(base + "Position.Line")->SetTypedValue(QStringLiteral("Integer"), m.linha);
        r.ForceProp(base + "Position.Column")->SetTypedValue(QStringLiteral("Integer"), m.coluna);
        r.ForceProp(base + "Size.Columns")->SetTypedValue(QStringLiteral("Integer"), m.colunas);
    }
    return r.GetXMLText();
}

class PrintChequeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fintestes::SessaoPadrao();
        m_db.Execute({"UPDATE OR INSERT INTO ALLBANCOS (PK_BANCOS, NOMECOMPLETO) VALUES ('237', 'BANCO BRADESCO') "
                      "MATCHING (PK_BANCOS)",
                      "INSERT INTO ALLAGENCIABANCARIA (PK_AGENCIABANCARIA, FK_BANCO, NUMEROAGENCIA, DIGITO) "
                      "VALUES (10, '237', '1234', '5')",
                      fintestes::kContaCaixa, "UPDATE ALLCONTACORRENTE SET FK_AGENCIABANCARIA = 10 WHERE PK_CONTACORRENTE = 1"});
        // Without the Valor label: it prints at its default place.
        GravaLayout(Layout(QStringLiteral("M"), {{"extenso1alinha", 6, 6, 52}, {"Extenso2aLinha", 8, 2, 57},
                                                 {"Favorecido", 10, 2, 0}, {"Municipio", 12, 20, 0}},
                           {{QStringLiteral("qtdChequesPorPagina"), QStringLiteral("0")},
                            {QStringLiteral("AlturaCheque"), QStringLiteral("0")}}));
        m_saida = QDir(m_dir.path()).filePath(QStringLiteral("cheques.prn"));
        TKxPrinterText::SetSelecaoImpressoraHook([this](const QString& caption, QString&, int&) {
            m_dialogos << caption;
            return m_escolheImpressora;
        });
    }

    void TearDown() override { TKxPrinterText::SetSelecaoImpressoraHook(nullptr); }

    void GravaLayout(const QString& texto)
    {
        kxsql::Exec(C(), "UPDATE OR INSERT INTO GRLAYOUT (PK_LAYOUT, DESCRICAO, GRUPO, DATA) "
                         "VALUES (1, 'CHEQUE 237', 'CHEQUE', :D) MATCHING (PK_LAYOUT)",
                    {{"D", texto}});
        kxsql::Exec(C(), "UPDATE ALLCONTACORRENTE SET FK_LAYOUT = 1 WHERE PK_CONTACORRENTE = 1");
    }

    // A process for account 1 printing into the test's file, answering the
    // first-number prompt from `numeros` and confirming as `respostas` say.
    std::unique_ptr<TPrintCheque> Processo()
    {
        auto p = std::make_unique<TPrintCheque>();
        p->IgnorarImpressao = false;
        p->Impressora().FileName = m_saida;
        p->ContaCorrente = 1;
        p->Banco = QStringLiteral("237");
        p->Valor = fintestes::Dec("1234.56");
        p->Favorecido = QStringLiteral("FORNECEDOR LTDA");
        p->DataEmissao = QDate(2026, 3, 5);
        p->Estado = QStringLiteral("SP");
        p->PedeNumero = [this](const QString& proposta) {
            m_propostas << proposta;
            return m_numeros.isEmpty() ? QString() : m_numeros.takeFirst();
        };
        p->Confirma = [this](TPrintCheque& processo) {
            QStringList fila;
            for (int n = 0; n < processo.QtdCheques(); ++n) {
                processo.CarregaCheque(n);
                fila << processo.NumCheque + (processo.ImpressoNaFila(n) ? "*" : "");
            }
            m_filas << fila.join(',');
            if (m_desmarca >= 0) {
                processo.Params()->ForceProp(QStringLiteral("Cheques.%1.Impresso").arg(m_desmarca))
                    ->SetTypedValue(QStringLiteral("Boolean"), false);
                m_desmarca = -1;
            }
            return m_respostas.isEmpty() ? 2 : m_respostas.takeFirst();
        };
        return p;
    }

    // The run as callers make it: in one transaction, committed when it went through.
    bool Executa(TPrintCheque& p)
    {
        TKxTransacao tx(C());
        const bool ok = p.Executa();
        if (ok)
            tx.Commit();
        return ok;
    }

    // Sheets written to the file, each of `linhas` lines and its eject line.
    int Folhas(int linhas) const { return int(Saida().count("\r\n")) / (linhas + 1); }

    QByteArray Saida() const
    {
        QFile f(m_saida);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    TKxConnection* C() const { return m_db.Connection(); }
    QString Coluna(const QString& sql) const { return fintestes::Coluna(C(), sql); }

    TKxTestDatabase m_db;
    QTemporaryDir m_dir;
    QString m_saida;
    QStringList m_dialogos;
    QStringList m_propostas;
    QStringList m_numeros;
    QStringList m_filas;
    QList<int> m_respostas;
    int m_desmarca = -1;
    bool m_escolheImpressora = true;
};

// Labels found in any case; the missing Valor keeps 3, 54; stored zeros keep
// the defaults; the refusals of an account without account or layout.
TEST_F(PrintChequeTest, LayoutReadsTheLabelsAndKeepsTheDefaults)
{
    auto p = Processo();
    p->CarregaLayout();
    EXPECT_TRUE(p->Matricial);
    EXPECT_EQ(p->QtdChequesPorPagina, 1);
    EXPECT_EQ(p->AlturaCheque, 19);
    const struct {
        const char* campo;
        double linha, coluna, colunas;
    } casos[] = {{"Valor", 3, 54, 0}, {"Extenso1aLinha", 6, 6, 52}, {"Municipio", 12, 20, 0}, {"Dia", 12, 42, 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.campo);
        const TCampoCheque campo = p->Campos.value(QString::fromLatin1(c.campo));
        EXPECT_EQ(campo.Linha, c.linha);
        EXPECT_EQ(campo.Coluna, c.coluna);
        EXPECT_EQ(campo.Colunas, c.colunas);
    }

    p->ContaCorrente = 0;
    EXPECT_EQ(fintestes::MensagemDe([&] { p->CarregaLayout(); }),
              QString::fromUtf8("-Conta bancária não definida para carregar\r\nlayout de impressão de cheques do banco "
                                "correspondente !"));
    kxsql::Exec(C(), "UPDATE ALLCONTACORRENTE SET FK_LAYOUT = NULL WHERE PK_CONTACORRENTE = 1");
    p->ContaCorrente = 1;
    EXPECT_EQ(fintestes::MensagemDe([&] { p->CarregaLayout(); }),
              QString::fromUtf8("-Layout do Cheque não está definido para o Banco 237. Verifique!"));
}

// The words fill both lines with " *" up to their sizes; a text longer than
// both is cut at their end.
TEST_F(PrintChequeTest, WordsLinesAreFilledWithAsterisksAndCut)
{
    auto p = Processo();
    p->CarregaLayout();
    const struct {
        const char* valor;
        const char* palavras;
    } casos[] = {{"1.00", "UM REAL"},
                 {"234.56", "DUZENTOS E TRINTA E QUATRO REAIS E CINQUENTA E SEIS CENTAVOS"},
                 {"987654321.99", nullptr}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor);
        p->Valor = fintestes::Dec(c.valor);
        p->PreparaTextos();
        EXPECT_EQ(p->Linha1Extenso.size(), 52);
        if (c.palavras) {
            const QString w = QString::fromLatin1(c.palavras);
            const int n = (52 + 57 - int(w.size())) / 2;
            const QString t = "(" + w + ")" + QString(" *").repeated(n);
            EXPECT_EQ(p->Linha1Extenso, t.left(52));
            EXPECT_EQ(p->Linha2Extenso, t.mid(52, 57));
        } else {
            EXPECT_EQ(p->Linha2Extenso.size(), 57);
            EXPECT_FALSE((p->Linha1Extenso + p->Linha2Extenso).contains('*'));
            EXPECT_TRUE(p->Linha1Extenso.startsWith("(NOVECENTOS E OITENTA E SETE MILHOES"));
        }
    }
    // Sixty characters of words: 24 asterisks, of which the last falls off line 2.
    p->Valor = fintestes::Dec("234.56");
    p->PreparaTextos();
    EXPECT_EQ(p->Linha2Extenso.size(), 57);
    EXPECT_EQ((p->Linha1Extenso + p->Linha2Extenso).count('*'), 23);
    EXPECT_TRUE(p->Linha2Extenso.endsWith(" "));
    p->DataEmissao = QDate(2026, 3, 5);
    p->PreparaTextos();
    EXPECT_EQ(p->NomeMes, QString::fromUtf8("MARÇO    "));
    EXPECT_EQ(p->Dia, 5);
    EXPECT_EQ(p->Ano, 2026);
}

// One cheque: the prompt's number, the page at the layout's places (the
// value at its default, the city in place of the state), the confirmation,
// and the cheque recorded with the account's last number.
TEST_F(PrintChequeTest, OneChequePrintsAtItsPlacesAndIsRecordedWhenConfirmed)
{
    auto p = Processo();
    p->NumCheque = QStringLiteral("77");
    p->SetMunicipio(QString::fromUtf8("SÃO PAULO"));
    m_numeros << "500";
    m_respostas << 0;
    ASSERT_TRUE(Executa(*p));
    EXPECT_EQ(m_propostas, QStringList{"77"});
    EXPECT_EQ(m_dialogos, QStringList{QString::fromUtf8("Impressão de Cheques")});
    EXPECT_EQ(m_filas, QStringList{"500*"});
    const QStringList& pagina = p->Impressora().Pagina();
    ASSERT_EQ(pagina.size(), 19);
    EXPECT_EQ(pagina[2].mid(53), "(1.234,56)");
    EXPECT_TRUE(pagina[5].mid(5).startsWith("(UM MIL, DUZENTOS E TRINTA E QUATRO REAIS"));
    EXPECT_EQ(pagina[9].mid(1), "FORNECEDOR LTDA");
    EXPECT_EQ(pagina[11].mid(19, 9), QString::fromUtf8("SÃO PAULO"));
    EXPECT_EQ(pagina[11].mid(41, 2), "05");
    EXPECT_EQ(pagina[11].mid(46, 5), QString::fromUtf8("MARÇO"));
    EXPECT_EQ(pagina[11].mid(60, 4), "2026");
    EXPECT_FALSE(pagina.join('\n').contains("SP"));
    EXPECT_FALSE(Saida().isEmpty());
    EXPECT_EQ(Coluna("SELECT NUMCHEQUE || '/' || CAST(VALORCHEQUE AS NUMERIC(18,2)) || '/' || FAVORECIDO "
                     "FROM FINCHEQUE"),
              "500/1234.56/FORNECEDOR LTDA");
    EXPECT_EQ(Coluna("SELECT ULTIMOCHEQUE FROM ALLCONTACORRENTE WHERE PK_CONTACORRENTE = 1"), "500");
    EXPECT_GT(p->PkCheque, 0);
    EXPECT_EQ(p->QtdCheques(), 0);
}

// Three queued from 500 get 500, 501, 502; 501 unmarked and "Imprimir
// Desmarcados" prints only it again with the next number given; the three
// are then recorded.
TEST_F(PrintChequeTest, QueueIsNumberedAndOnlyTheUnmarkedPrintAgain)
{
    auto p = Processo();
    for (const char* favorecido : {"A", "B", "C"}) {
        p->Favorecido = QString::fromLatin1(favorecido);
        p->AdicionaCheque();
    }
    m_numeros << "500" << "503";
    m_respostas << 1 << 0;
    m_desmarca = 1;
    ASSERT_TRUE(Executa(*p));
    EXPECT_EQ(m_filas, QStringList({"500*,501*,502*", "500*,503*,502*"}));
    // One cheque a sheet (the layout's 0): three, then the one again.
    EXPECT_EQ(Folhas(19), 4);
    EXPECT_EQ(Coluna("SELECT LIST(NUMCHEQUE || FAVORECIDO, ',') FROM (SELECT NUMCHEQUE, FAVORECIDO FROM FINCHEQUE "
                     "ORDER BY PK_CHEQUE)"),
              "500A,503B,502C");
}

// Three cheques a sheet: five queued make two sheets of 57 lines.
TEST_F(PrintChequeTest, ThreeChequesASheetMakeTwoSheetsOfFive)
{
    GravaLayout(Layout(QStringLiteral("M"), {}, {{QStringLiteral("qtdChequesPorPagina"), QStringLiteral("3")}}));
    auto p = Processo();
    for (int i = 0; i < 5; ++i)
        p->AdicionaCheque();
    m_numeros << "10";
    m_respostas << 2;
    EXPECT_FALSE(Executa(*p));
    EXPECT_EQ(Folhas(57), 2);
    EXPECT_EQ(p->Impressora().Pagina().size(), 57);
    // The last sheet holds cheques 13 and 14: the second one 19 lines below.
    EXPECT_EQ(p->Impressora().Pagina()[2].mid(53), "(1.234,56)");
    EXPECT_EQ(p->Impressora().Pagina()[21].mid(53), "(1.234,56)");
    EXPECT_TRUE(p->Impressora().Pagina()[40].trimmed().isEmpty());
    EXPECT_EQ(m_filas, QStringList{"10*,11*,12*,13*,14*"});
}

// Whatever stops a run records nothing: a number that is not one, an
// empty answer, the printer dialog cancelled, "Ignorar".
TEST_F(PrintChequeTest, StoppedRunsRecordNothing)
{
    const struct {
        const char* nome;
        const char* numero;
        bool impressora;
        int resposta;
        const char* mensagem;
    } casos[] = {{"abc", "abc", true, 0, "Número de Cheque inválido!"},
                 {"vazio", "", true, 0, ""},
                 {"impressora", "500", false, 0, ""},
                 {"ignorar", "500", true, 2, ""}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TKxScriptedMessageSink mensagens;
        auto p = Processo();
        m_numeros = {QString::fromLatin1(c.numero)};
        m_escolheImpressora = c.impressora;
        m_respostas = {c.resposta};
        EXPECT_FALSE(Executa(*p));
        EXPECT_EQ(mensagens.Texts().join('|'), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCHEQUE"), "0");
        EXPECT_EQ(Coluna("SELECT COALESCE(ULTIMOCHEQUE, '') FROM ALLCONTACORRENTE WHERE PK_CONTACORRENTE = 1"), "");
    }
}

// A blank number proposes the account's last cheque + 1, or 1.
TEST_F(PrintChequeTest, BlankNumberProposesTheAccountsNext)
{
    for (const char* ultimo : {"", "123"}) {
        SCOPED_TRACE(ultimo);
        kxsql::Exec(C(), "UPDATE ALLCONTACORRENTE SET ULTIMOCHEQUE = NULLIF(:U, '') WHERE PK_CONTACORRENTE = 1",
                    {{"U", QString::fromLatin1(ultimo)}});
        m_propostas.clear();
        auto p = Processo();
        Executa(*p);
        EXPECT_EQ(m_propostas, QStringList{*ultimo ? "124" : "1"});
    }
}

// The company that skips the printing still confirms and records, with the
// number the cheque already had; nothing reaches the printer.
TEST_F(PrintChequeTest, SkippedPrintingStillConfirmsAndRecords)
{
    auto p = Processo();
    p->IgnorarImpressao = true;
    p->NumCheque = QStringLiteral("77");
    m_numeros << "500";
    m_respostas << 0;
    ASSERT_TRUE(Executa(*p));
    EXPECT_TRUE(Saida().isEmpty());
    EXPECT_EQ(m_filas, QStringList{"77*"});
    EXPECT_EQ(Coluna("SELECT NUMCHEQUE FROM FINCHEQUE"), "77");
}

// A cheque of a movement already recorded writes only its own row.
TEST_F(PrintChequeTest, ChequeOfAnExistingMovementWritesOnlyItsRow)
{
    auto p = Processo();
    p->MovCtaCorr = 77;
    p->Baixas = QStringLiteral("5");
    m_numeros << "600";
    m_respostas << 0;
    ASSERT_TRUE(Executa(*p));
    EXPECT_EQ(Coluna("SELECT NUMCHEQUE || '/' || COALESCE(FK_MOVCTACORR, 0) FROM FINCHEQUE"), "600/77");
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINMOVCTACORR"), "0");
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAGCHEQUELINK"), "0");
}

// Copies with the preference's titles: a sheet of 86 lines, the titles of
// the cheque's live write-offs below its year line, the page broken after
// line 75; a cheque whose write-offs were all cancelled lists none.
TEST_F(PrintChequeTest, CopyListsThePaidTitlesAndBreaksAfterLine75)
{
    m_db.Execute({"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR) VALUES (200, 'FORNECEDOR', '0', '1')",
                  "INSERT INTO FINCHEQUE (PK_CHEQUE, NUMCHEQUE, VALORCHEQUE, FK_CONTACORRENTE, FK_TIPODOC, "
                  "SITUACAOCHEQUE) VALUES (900, '55', 100, 1, 20, 1)"});
    const auto titulo = [this](int k, int situacao) {
        const QVariantMap p{{"K", k}, {"N", QStringLiteral("T%1").arg(k, 3, 10, QLatin1Char('0'))}, {"S", situacao}};
        kxsql::Exec(C(),
                    "INSERT INTO FINCPAG (PK_CPAG, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DESCRICAO, FK_INDICE, FK_TIPODOC, "
                    "FK_SITUACAO, FK_ORIGEMDOC, DTEMISSAO, DTENTRADA, DTVENCIMENTO, DTPREVISAOPAG, VALORPARCELA, "
                    "FK_CONTACORRENTE) VALUES (:K, 1, 200, :N, 'T', 'R$', 20, 10, 1000, '2026-03-02', '2026-03-02', "
                    "'2026-04-02', '2026-04-02', 10, 1)",
                    p);
        kxsql::Exec(C(),
                    "INSERT INTO FINCPAGDOCBAIXA (PK_CPAGDOCBAIXA, FK_TIPODOC, FK_SITUACAO, FK_CONTACORRENTE, "
                    "DTPAGAMENTO, VALORDOCTOPAG) VALUES (:K, 20, :S, 1, '2026-03-10', 10)",
                    p);
        kxsql::Exec(C(), "INSERT INTO FINCPAGDOCBAIXALINK (PK_CPAGDOCBAIXALINK, FK_CPAG, FK_CPAGDOCBAIXA) "
                         "VALUES (:K, :K, :K)", p);
        kxsql::Exec(C(), "INSERT INTO FINCPAGCHEQUELINK (PK_CPAGCHEQUELINK, FK_CPAGCHEQUE, FK_CPAGDOCBAIXA) "
                         "VALUES (:K, 900, :K)", p);
    };
    titulo(1, 10);
    titulo(2, 3);
    const auto copia = [this]() {
        QFile::remove(m_saida);
        auto p = Processo();
        p->CopiaInfoComple = true;
        p->Copia = true;
        p->PkCheque = 900;
        p->NumCheque = QStringLiteral("55");
        p->Descricao = QStringLiteral("ALUGUEL");
        EXPECT_TRUE(p->Executa());
        return p;
    };
    {
        auto p = copia();
        const QStringList& pagina = p->Impressora().Pagina();
        ASSERT_EQ(pagina.size(), 86);
        EXPECT_EQ(pagina[14].mid(1, 6), "Docto.");
        EXPECT_EQ(pagina[16].mid(1, 4), "T001");
        EXPECT_EQ(pagina[16].mid(11, 3), "200");
        EXPECT_EQ(pagina[16].mid(57, 10), "02/04/2026");
        EXPECT_EQ(pagina[16].mid(68, 14).trimmed(), "10,00");
        EXPECT_FALSE(pagina.join('\n').contains("T002"));
        EXPECT_EQ(pagina[20].mid(1, 23), "COPIA DE CHEQUE NRO. 55");
        EXPECT_EQ(pagina[22].mid(1).trimmed(), "DO BANCO: BANCO BRADESCO");
        EXPECT_EQ(pagina[24].mid(1).trimmed(), "UTILIZADO PARA: ALUGUEL");
        EXPECT_EQ(Folhas(86), 1);
        EXPECT_EQ(p->NumCheque, "55");
    }
    // Sixty titles more: lines 16 to 75 on the first page, the rest from line 7.
    for (int k = 3; k <= 63; ++k)
        titulo(k, 10);
    {
        auto p = copia();
        EXPECT_EQ(Folhas(86), 2);
        const QStringList& pagina = p->Impressora().Pagina();
        EXPECT_EQ(pagina[5].mid(1, 6), "Docto.");
        EXPECT_EQ(pagina[7].mid(1, 4), "T062");
        EXPECT_EQ(pagina[8].mid(1, 4), "T063");
        EXPECT_EQ(pagina[12].mid(1, 23), "COPIA DE CHEQUE NRO. 55");
    }
    {
        TmanConsDoctosCheque documentos(1);
        documentos.Carrega();
        EXPECT_EQ(documentos.grdDocumentos->rowCount(), 62);
        EXPECT_EQ(documentos.lblDocumento->text(), "Documento 55");
        EXPECT_EQ(documentos.lblValor->text(), "100,00");
        TKxScriptedMessageSink sink{IDNO};
        documentos.btnCancelarTodas->click();
        EXPECT_EQ(sink.Texts(), QStringList{"Confirma o \"Cancelamento de todos as Baixas\" ?"});
        EXPECT_NE(documentos.result(), int(QDialog::Accepted));
    }
    kxsql::Exec(C(), "UPDATE FINCPAGDOCBAIXA SET FK_SITUACAO = 3");
    {
        // All cancelled: the documents are empty and total 0,00.
        TmanConsDoctosCheque documentos(1);
        documentos.Carrega();
        EXPECT_EQ(documentos.grdDocumentos->rowCount(), 0);
        EXPECT_EQ(documentos.lblDocumento->text(), "Documento ");
        EXPECT_EQ(documentos.lblValor->text(), "0,00");
    }
    {
        auto p = copia();
        const QStringList& pagina = p->Impressora().Pagina();
        EXPECT_TRUE(pagina[16].trimmed().isEmpty());
        EXPECT_EQ(pagina[19].mid(1, 23), "COPIA DE CHEQUE NRO. 55");
    }
}

// What the page printer placed where, in centimetres.
class TPosicionadorGravado final : public TPosicionadorCheque {
public:
    explicit TPosicionadorGravado(QStringList* registro) : m_registro(registro) {}
    bool Inicia(const QSizeF& papel) override
    {
        *m_registro << QStringLiteral("papel %1 x %2").arg(papel.width()).arg(papel.height());
        return true;
    }
    void Texto(double x, double y, const QString& texto) override
    {
        *m_registro << QStringLiteral("%1,%2 %3").arg(x, 0, 'f', 4).arg(y, 0, 'f', 4).arg(texto);
    }
    void Linha(double, double, double, double) override {}
    void TamanhoFonte(int pontos) override { m_fonte = pontos; }
    int TamanhoFonteAtual() const override { return m_fonte; }
    void NovaPagina() override { *m_registro << QStringLiteral("nova pagina"); }
    void Termina() override {}

private:
    QStringList* m_registro;
    int m_fonte = 10;
};

// The page printer: each field at (column - 1) x column width and (line +
// margin - 1) x line height, the second words line at its own place, a
// queue's second cheque one cheque lower; the PDF's paper is the cheque's.
TEST_F(PrintChequeTest, PagePrinterPlacesTheFieldsInCentimetres)
{
    GravaLayout(Layout(QStringLiteral("J"), {{"Extenso2aLinha", 8, 2, 57}},
                       {{QStringLiteral("LarguraCheque"), QStringLiteral("16")},
                        {QStringLiteral("AlturaCheque"), QStringLiteral("7.6")},
                        {QStringLiteral("qtdLinhasMargem"), QStringLiteral("1")},
                        {QStringLiteral("qtdChequesPorPagina"), QStringLiteral("2")}}));
    QStringList registro;
    auto p = Processo();
    p->CriaPosicionador = [&registro] { return std::make_unique<TPosicionadorGravado>(&registro); };
    p->AdicionaCheque();
    p->Valor = fintestes::Dec("10.00");
    p->AdicionaCheque();
    m_numeros << "7";
    m_respostas << 2;
    EXPECT_FALSE(Executa(*p));
    ASSERT_FALSE(registro.isEmpty());
    EXPECT_EQ(registro[0], "papel 16 x 15.2");
    // Column width 16 / 80 = 0,2; line height 7,6 / 19 = 0,4.
    EXPECT_TRUE(registro.contains("10.6000,1.2000 (1.234,56)"));
    EXPECT_TRUE(registro.contains("10.6000,8.8000 (10,00)"));
    const QStringList segunda = registro.filter(QRegularExpression("^0\\.2000,3\\.2000 "));
    ASSERT_EQ(segunda.size(), 1);
    EXPECT_TRUE(segunda[0].contains(" *"));
    EXPECT_FALSE(registro.contains("nova pagina"));
    EXPECT_EQ(m_filas, QStringList{"7*,8*"});

    // A PDF run: one page of the cheque's paper, in points.
    auto pdf = Processo();
    pdf->ArquivoPdf = QDir(m_dir.path()).filePath(QStringLiteral("cheque.pdf"));
    m_numeros << "9";
    m_respostas << 2;
    Executa(*pdf);
    QFile arquivo(pdf->ArquivoPdf);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QByteArray bytes = arquivo.readAll();
    const QRegularExpressionMatch caixa =
        QRegularExpression(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]")).match(QString::fromLatin1(bytes));
    ASSERT_TRUE(caixa.hasMatch());
    EXPECT_NEAR(caixa.captured(1).toDouble(), 16 / 2.54 * 72, 1);
    EXPECT_NEAR(caixa.captured(2).toDouble(), 7.6 / 2.54 * 72, 1);
}

// A cheque printer that answers as scripted and notes each call.
class TImpressoraRoteiro final : public TImpressoraCheque {
public:
    TImpressoraRoteiro(QStringList* chamadas, QList<int> respostas) : m_chamadas(chamadas), m_respostas(respostas) {}
    int BematechIniciaPorta(const QString& porta) override { return Anota("inicia " + porta); }
    int BematechImprimeCheque(const QString& banco, const QString& valor, const QString& favorecido,
                              const QString& cidade, const QString& data, const QString&) override
    {
        return Anota(QStringList({"cheque", banco, valor, favorecido, cidade, data}).join('|'));
    }
    int ImprecheqAbre(int porta) override { return Anota(QStringLiteral("abre %1").arg(porta)); }
    int ImprecheqCampoCheque(int, int campo, const QString& texto) override
    {
        return Anota(QStringLiteral("campo %1 %2").arg(campo).arg(texto));
    }
    int ImprecheqImprimeCheque(int) override { return Anota("imprime"); }
    int ImprecheqFecha(int) override
    {
        *m_chamadas << "fecha";
        return 1;
    }

private:
    int Anota(const QString& chamada)
    {
        *m_chamadas << chamada;
        return m_respostas.isEmpty() ? 1 : m_respostas.takeFirst();
    }
    QStringList* m_chamadas;
    QList<int> m_respostas;
};

// The two cheque printers through a scripted device: their answers give the
// makers' messages, a failed field blocks the print call and the port is
// still closed, and nothing is confirmed or recorded on a failure.
TEST_F(PrintChequeTest, ChequePrintersAnswerWithTheirMessages)
{
    EXPECT_EQ(TPrintCheque::ValorImprecheq(fintestes::Dec("0.50")), "00000000000050");
    EXPECT_EQ(TPrintCheque::ValorImprecheq(fintestes::Dec("2345.60")), "00000000234560");
    const struct {
        const char* nome;
        int modelo;
        QList<int> respostas;
        const char* mensagem;
        bool imprime;
        int ultimaChamada;  // calls made, "fecha" included
    } casos[] = {
        {"bematech porta", 0, {0}, "ERRO ao abrir a porta COM2. Verifique.", false, 1},
        {"bematech comunicação", 0, {1, 0}, "Erro de Comunicação com a Impressora. Verifique.", false, 2},
        {"bematech parâmetro", 0, {1, -2}, "Parâmetro Inválido. Verifique.", false, 2},
        {"bematech banco", 0, {1, -3}, "Banco não encontrado no arquivo de bancos. Verifique.", false, 2},
        {"bematech impresso", 0, {1, 1}, "", true, 2},
        {"imprecheq campo", 1, {1, 1, 0}, "Erro ao comunicar com o campo: Cidade", false, 4},
        {"imprecheq impresso", 1, {1, 1, 1, 1, 1, 1, 1}, "", true, 8},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        GravaLayout(Layout(QStringLiteral("J"), {},
                           {{QStringLiteral("ModeloImpressora"), QString::number(c.modelo)},
                            {QStringLiteral("PortaCheque"), QStringLiteral("COM2")}}));
        kxsql::Exec(C(), "DELETE FROM FINCHEQUE");
        QStringList chamadas;
        auto p = Processo();
        p->Valor = fintestes::Dec("0.50");
        p->SetMunicipio(QStringLiteral("Campinas"));
        p->CriaImpressoraCheque = [&chamadas, &c] {
            return std::make_unique<TImpressoraRoteiro>(&chamadas, c.respostas);
        };
        m_numeros = {"31"};
        m_respostas = {0};
        m_filas.clear();
        TKxScriptedMessageSink mensagens;
        EXPECT_EQ(Executa(*p), c.imprime);
        EXPECT_EQ(mensagens.Texts().join('|'), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(chamadas.size(), c.ultimaChamada) << chamadas.join('|').toStdString();
        if (c.modelo == 1) {
            EXPECT_EQ(chamadas.last(), "fecha");
        }
        if (c.modelo == 1 && c.imprime) {
            EXPECT_TRUE(chamadas.contains("campo 3 00000000000050"));
        }
        if (c.modelo == 0 && c.imprime) {
            EXPECT_EQ(chamadas[1], "cheque|237|0,50|FORNECEDOR LTDA|Campinas|05/03/2026");
        }
        EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCHEQUE"), c.imprime ? "1" : "0");
        EXPECT_EQ(m_filas.size(), c.imprime ? 1 : 0);
    }
}

// The confirmation dialog: marks shown and written back however it closes;
// the window's close answers 2; confirming needs a mark.
TEST_F(PrintChequeTest, ConfirmationWritesTheMarksBackHoweverItCloses)
{
    auto p = Processo();
    for (const char* numero : {"1", "2"}) {
        p->NumCheque = QString::fromLatin1(numero);
        p->AdicionaCheque();
    }
    p->SetImpresso(0, true);
    TKxScriptedMessageSink mensagens;
    const TKxModalRunner anterior = KxSetModalRunner([](QDialog* d) {
        auto* dialogo = qobject_cast<TmanChequeConfirma*>(d);
        EXPECT_NE(dialogo, nullptr);
        EXPECT_EQ(dialogo->lvCheque->topLevelItem(0)->checkState(0), Qt::Checked);
        EXPECT_EQ(dialogo->lvCheque->topLevelItem(0)->text(1), "1.234,56");
        dialogo->lvCheque->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        dialogo->btnConfirmar->click();
        EXPECT_TRUE(dialogo->isVisible() || dialogo->result() == 0);
        dialogo->lvCheque->topLevelItem(1)->setCheckState(0, Qt::Checked);
        dialogo->chkImprimirCopia->setChecked(true);
        dialogo->close();
        return dialogo->result();
    });
    EXPECT_EQ(TmanChequeConfirma::Executa(p->Params(), 2), 2);
    KxSetModalRunner(anterior);
    EXPECT_EQ(mensagens.Texts(), QStringList{QString::fromUtf8("Não existem cheques Marcados!")});
    EXPECT_FALSE(p->ImpressoNaFila(0));
    EXPECT_TRUE(p->ImpressoNaFila(1));
    EXPECT_EQ(p->Params()->FindProp("ImprimirCopia")->Value(), "-1");
}

// The issue form: a COM port of the layout is preselected, payee kind "B"
// names the bank, the preview follows, and a blank date is refused.
TEST_F(PrintChequeTest, IssueFormOffersThePortAndTheBankAndWantsADate)
{
    TKxScriptedMessageSink mensagens;
    auto p = Processo();
    p->PortaCheque = QStringLiteral("COM1");
    p->TipoFavorecido = QStringLiteral("B");
    p->SetMunicipio(QStringLiteral("Campinas"));
    p->NumCheque = QStringLiteral("9");
    TChequeImpressao tela;
    tela.Carrega(*p);
    EXPECT_EQ(tela.cbImpressora->currentText(), "COM1");
    EXPECT_TRUE(tela.rbNominal1->isChecked());
    EXPECT_EQ(tela.FAVORECIDO->text(), "BANCO BRADESCO");
    EXPECT_EQ(tela.lblFavorecido->text(), "BANCO BRADESCO");
    EXPECT_EQ(tela.lblValorCheque->text(), "1.234,56");
    EXPECT_EQ(tela.lblDataEmissaoCheque->text(), QString::fromUtf8("CAMPINAS, 05 DE MARÇO DE 2026"));
    tela.rbNominal0->click();
    EXPECT_EQ(tela.FAVORECIDO->text(), "FORNECEDOR LTDA");
    tela.DATAEMISSAO->clear();
    tela.btnImprimirClick();
    EXPECT_FALSE(tela.Confirmado());
    EXPECT_EQ(mensagens.Texts(), QStringList{QString::fromUtf8("Obrigatório informar o campo \"Data Emissão\" !")});
}

} // namespace printcheque_test
