// The cheque emission wizard over three write-offs waiting for their cheque,
// with the printing process's dialogs scripted and the page printer writing a
// PDF: issue dates, payee kinds, one cheque per write-off (with a cancel in
// the middle), several per sheet, one grouped cheque, and a number another
// workstation took first.
#include "../cpag_fixture.h"
#include "procemissaocheque.h"

#include "fincheque.h"
#include "fincpagdocbaixa.h"
#include "grxmlprop.h"
#include "grxmlreader.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxmessagesink.h"
#include "kxprintertext.h"
#include "printcheque.h"
#include "testdatabase.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

using namespace cpagtest;

class EmissaoChequeTest : public CPagTest {
protected:
    void SetUp() override
    {
        CPagTest::SetUp();
        TKxDbGrid::SetDictionaryManager(nullptr);
        m_db.Execute({"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR) VALUES (201, 'OUTRO FORNECEDOR', "
                      "'1', '1')",
                      "UPDATE OR INSERT INTO ALLBANCOS (PK_BANCOS, NOMECOMPLETO) VALUES ('237', 'BANCO') "
                      "MATCHING (PK_BANCOS)",
                      "INSERT INTO ALLAGENCIABANCARIA (PK_AGENCIABANCARIA, FK_BANCO, NUMEROAGENCIA, DIGITO) "
                      "VALUES (10, '237', '1234', '5')",
                      "UPDATE ALLCONTACORRENTE SET FK_AGENCIABANCARIA = 10, FK_LAYOUT = '{L}', ULTIMOCHEQUE = 123 "
                      "WHERE PK_CONTACORRENTE = 1"});
        Layout(1);
        TipoDoc(20, false);
        // Three titles, each written off by cheque and waiting for it.
        const struct {
            qint64 chave;
            const char* valor;
            qint64 fornecedor;
            QDate previsao;
        } titulos[] = {{1, "100.00", 200, QDate(2026, 3, 20)},
                       {2, "250.00", 201, QDate(2026, 3, 25)},
                       {3, "40.00", 200, QDate(2026, 3, 22)}};
        for (const auto& t : titulos) {
            Titulo titulo;
            titulo.chave = t.chave;
            titulo.numero = QStringLiteral("T-%1").arg(t.chave);
            titulo.valor = t.valor;
            titulo.fornecedor = t.fornecedor;
            NovoTitulo(titulo);
            kxsql::Exec(C(), "UPDATE FINCPAG SET DTPREVISAOPAG = :P WHERE PK_CPAG = :K",
                        {{"P", t.previsao}, {"K", t.chave}});
            m_baixas << Aguardando(t.chave, t.valor, QDate(2026, 3, 10 + int(t.chave)));
        }
        m_pdf = QDir(m_pasta.path()).filePath(QStringLiteral("cheques.pdf"));
    }

    void Layout(int porPagina)
    {
        TGRXMLReader layout;
        layout.SetActive(true);
        layout.ForceProp(QStringLiteral("qtdChequesPorPagina"))
            ->SetTypedValue(QStringLiteral("Integer"), porPagina);
        kxsql::Exec(C(), "UPDATE OR INSERT INTO GRLAYOUT (PK_LAYOUT, DESCRICAO, GRUPO, DATA) VALUES ('{L}', 'CHEQUE', "
                         "'CHEQUE', :D) MATCHING (PK_LAYOUT)",
                    {{"D", layout.GetXMLText()}});
    }

    qint64 Aguardando(qint64 titulo, const char* valor, const QDate& pagamento)
    {
        auto t = Carrega(titulo);
        TKxTransacao tx(C());
        TfinCPagDocBaixa* baixa = t->DocBaixa();
        baixa->Insert();
        TKxDataSet* ds = baixa->DataSet();
        ds->FieldByName("FK_TIPODOC")->SetAsInteger(20);
        ds->FieldByName("FK_CONTACORRENTE")->SetAsInteger(1);
        ds->FieldByName("DTPAGAMENTO")->SetAsDate(pagamento);
        ds->FieldByName("VALORDOCTOPAG")->SetAsBCD(Dec(valor));
        EXPECT_TRUE(baixa->Save()) << baixa->ErrorText().toStdString();
        const qint64 chave = ds->FieldByName("PK_CPAGDOCBAIXA")->AsLargeInt();
        t->EfetuaBaixa(true);
        tx.Commit();
        return chave;
    }

    // The wizard on its selection page over March's write-offs of account 1.
    std::unique_ptr<TprocEmissaoCheque> Abre()
    {
        auto p = std::make_unique<TprocEmissaoCheque>();
        p->CreateForm();
        p->SetPeriodo(QDate(2026, 3, 1), QDate(2026, 3, 31));
        p->SetContaCorrente(1);
        p->pgcProcess->setCurrentWidget(p->tbsSelRegistros);
        p->AntesDeImprimir = [this](TPrintCheque& cheque) {
            cheque.IgnorarImpressao = false;
            cheque.ArquivoPdf = m_pdf;
            cheque.MostraTela = [this](TPrintCheque& c) {
                m_telas << QStringLiteral("%1|%2|%3").arg(c.NumCheque, c.Favorecido, c.TipoFavorecido);
                if (m_naTela)
                    m_naTela();
                if (m_cancelaNa == m_telas.size())
                    return false;
                if (c.Favorecido.isEmpty())
                    c.Favorecido = QStringLiteral("PAGADOR DIGITADO");
                return true;
            };
            cheque.PedeNumero = [this](const QString& proposta) {
                m_telas << QStringLiteral("primeiro %1").arg(proposta);
                return proposta;
            };
            cheque.Confirma = [](TPrintCheque&) { return 0; };
        };
        return p;
    }

    static QList<qint64> Baixas(TprocEmissaoCheque& p)
    {
        QList<qint64> chaves;
        TKxDataSet* ds = p.qTitulosEmissaoCheques;
        if (!ds->Active())
            return chaves;
        for (ds->First(); !ds->Eof(); ds->Next())
            chaves << ds->FieldByName(QStringLiteral("PK_CPAGDOCBAIXA"))->AsLargeInt();
        return chaves;
    }

    // "number:value:payee:supplier" of each recorded cheque, in number order.
    QString Cheques() const
    {
        return Coluna("SELECT LIST(T, ' ') FROM (SELECT NUMCHEQUE || ':' || CAST(VALORCHEQUE AS NUMERIC(18,2)) || ':' "
                      "|| COALESCE(FAVORECIDO, '') || ':' || COALESCE(FK_CLIFOR, 0) T FROM FINCHEQUE "
                      "ORDER BY NUMCHEQUE)");
    }

    QString SituacoesBaixas() const
    {
        return Coluna("SELECT LIST(FK_SITUACAO, ',') FROM (SELECT FK_SITUACAO FROM FINCPAGDOCBAIXA "
                      "ORDER BY PK_CPAGDOCBAIXA)");
    }

    QTemporaryDir m_pasta;
    QString m_pdf;
    QList<qint64> m_baixas;
    QStringList m_telas;
    int m_cancelaNa = 0;
    // Runs while the cheque form is open (another workstation at work).
    std::function<void()> m_naTela;
};

TEST_F(EmissaoChequeTest, DataDeEmissaoDaBaixaDaPrevisaoOuDeHoje)
{
    // The first write-off has its document date; the others have none.
    kxsql::Exec(C(), "UPDATE FINCPAGDOCBAIXA SET DTEMISSAODOCTO = '2026-03-05' WHERE PK_CPAGDOCBAIXA = :B",
                {{"B", m_baixas[0]}});
    const QDate hoje = QDate::currentDate();
    const struct {
        const char* nome;
        const char* preferencia;
        QList<QDate> esperado;
    } casos[] = {
        {"sem previsão: hoje", "0", {QDate(2026, 3, 5), hoje, hoje}},
        {"com previsão", "1", {QDate(2026, 3, 5), QDate(2026, 3, 25), QDate(2026, 3, 22)}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        kxsql::Exec(C(), "UPDATE FINPREFERENCIA SET CHEQPREVPAGTO = :P", {{"P", c.preferencia}});
        auto p = Abre();
        QList<QDate> datas;
        TKxDataSet* ds = p->qTitulosEmissaoCheques;
        for (ds->First(); !ds->Eof(); ds->Next())
            datas << ds->FieldByName(QStringLiteral("CHEMISSAO"))->AsDate();
        EXPECT_EQ(datas, c.esperado);
        EXPECT_EQ(p->StatusPainel1->text(), QString::fromUtf8("  003 cheque(s) pendente(s) p/ emissão ..."));
    }
}

TEST_F(EmissaoChequeTest, FavorecidoPorTipoDeNominal)
{
    auto p = Abre();
    TKxDataSet* ds = p->qTitulosEmissaoCheques;
    ds->First();
    p->rbFornecedor->click();
    ds->Next();
    p->rbBanco->click();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("CHFAVORECIDO"))->AsString(), QStringLiteral("BANCO EMISSOR DO CHEQUE"));
    EXPECT_FALSE(p->chFavorecido->isEnabled());
    ds->Next();
    p->rbEspecificar->click();
    EXPECT_TRUE(p->chFavorecido->isEnabled());
    ds->Edit();
    ds->FieldByName(QStringLiteral("CHFAVORECIDO"))->SetAsString(QStringLiteral("JOSE DA SILVA"));
    ds->Post();
    // Coming back to a row shows its own kind.
    ds->First();
    EXPECT_TRUE(p->rbFornecedor->isChecked());
    p->btMarcarTodos->click();
    ASSERT_TRUE(p->btnImprimirIndividual->isEnabled());
    TKxScriptedMessageSink mensagens;
    p->btnImprimirIndividual->click();
    EXPECT_EQ(mensagens.Texts(), QStringList());
    // A bank payee prints the supplier's name with kind "B"; a typed payee
    // carries the party's kind.
    EXPECT_EQ(m_telas, QStringList({"124|FORNECEDOR TESTE|F", "125|OUTRO FORNECEDOR|B",
                                    "126|JOSE DA SILVA|Fornecedor"}));
}

TEST_F(EmissaoChequeTest, UmPorBaixaNumerado124a126EBaixasSaemDaLista)
{
    auto p = Abre();
    ASSERT_EQ(Baixas(*p), m_baixas);
    p->MarcaTodos(true);
    EXPECT_EQ(p->StatusPainel2->text(), QStringLiteral(" 3 reg(s). selecionado(s)"));
    TKxScriptedMessageSink mensagens;
    p->ImprimeCheques();
    EXPECT_EQ(mensagens.Texts(), QStringList());
    EXPECT_EQ(Cheques(), "124:100.00:FORNECEDOR TESTE:200 125:250.00:OUTRO FORNECEDOR:201 "
                         "126:40.00:FORNECEDOR TESTE:200");
    EXPECT_EQ(SituacoesBaixas(), "10,10,10");
    EXPECT_EQ(Coluna("SELECT ULTIMOCHEQUE FROM ALLCONTACORRENTE WHERE PK_CONTACORRENTE = 1"), "126");
    EXPECT_EQ(Baixas(*p), QList<qint64>());
    EXPECT_EQ(p->dbg->SelectedCount(), 0);
    EXPECT_FALSE(p->btnImprimirIndividual->isEnabled());
    EXPECT_EQ(p->StatusPainel1->text(), QString::fromUtf8("  000 cheque(s) pendente(s) p/ emissão ..."));
    EXPECT_GT(QFile(m_pdf).size(), 0);
}

TEST_F(EmissaoChequeTest, CancelarNoSegundoParaORestanteComOPrimeiroGravado)
{
    m_cancelaNa = 2;
    auto p = Abre();
    p->MarcaTodos(true);
    TKxScriptedMessageSink mensagens;
    p->ImprimeCheques();
    EXPECT_EQ(m_telas, QStringList({"124|FORNECEDOR TESTE|F", "125|OUTRO FORNECEDOR|F"}));
    EXPECT_EQ(Cheques(), "124:100.00:FORNECEDOR TESTE:200");
    EXPECT_EQ(SituacoesBaixas(), "10,20,20");
    EXPECT_EQ(Baixas(*p), m_baixas.mid(1));
    EXPECT_EQ(p->dbg->SelectedCount(), 0);
}

TEST_F(EmissaoChequeTest, VariosPorFolhaNumaSoExecucao)
{
    Layout(3);
    TKxPrinterText::SetSelecaoImpressoraHook([](const QString&, QString&, int&) { return true; });
    auto p = Abre();
    p->MarcaTodos(true);
    TKxScriptedMessageSink mensagens;
    p->ImprimeCheques();
    TKxPrinterText::SetSelecaoImpressoraHook(nullptr);
    EXPECT_EQ(mensagens.Texts(), QStringList());
    // One question for the first number, no cheque form.
    EXPECT_EQ(m_telas, QStringList{"primeiro 124"});
    EXPECT_EQ(Cheques(), "124:100.00:FORNECEDOR TESTE:200 125:250.00:OUTRO FORNECEDOR:201 "
                         "126:40.00:FORNECEDOR TESTE:200");
    EXPECT_EQ(Baixas(*p), QList<qint64>());
    EXPECT_GT(QFile(m_pdf).size(), 0);
}

TEST_F(EmissaoChequeTest, AgrupadoUmChequeDaSomaSemFornecedor)
{
    auto p = Abre();
    p->rbAgrupar->setChecked(true);
    EXPECT_FALSE(p->grpIndividual->isVisibleTo(p.get()));
    p->MarcaTodos(true);
    {
        // Refused at the question: nothing printed.
        TKxScriptedMessageSink nao{IDNO};
        p->ImprimeCheques();
        ASSERT_EQ(nao.Texts().size(), 1);
        EXPECT_TRUE(nao.Texts().first().startsWith(
            QString::fromUtf8("<< Todos títulos serão agrupados em um\r\nunico cheque, no valor total de R$ ")));
        EXPECT_TRUE(nao.Texts().first().endsWith(QString::fromUtf8(" >>\r\n\r\nCONFIRMA IMPRESSÃO ?")));
        EXPECT_EQ(Conta("FINCHEQUE"), 0);
    }
    p->MarcaTodos(true);
    TKxScriptedMessageSink sim{IDYES};
    p->ImprimeCheques();
    EXPECT_EQ(m_telas, QStringList{"124||"});
    EXPECT_EQ(Cheques(), "124:390.00:PAGADOR DIGITADO:0");
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAGCHEQUELINK"), "3");
    EXPECT_EQ(SituacoesBaixas(), "10,10,10");
    EXPECT_EQ(Baixas(*p), QList<qint64>());
}

// Both workstations proposed 124; while this one's cheque form is open the
// other records it. This one is refused and writes nothing.
TEST_F(EmissaoChequeTest, NumeroJaGravadoPorOutraEstacaoRecusadoSemGravarNada)
{
    auto p = Abre();
    p->MarcaTodos(true);
    TKxConnection* outra = m_db.NewConnection();
    m_naTela = [this, outra] {
        m_naTela = nullptr;
        TFinCheque cheque(outra);
        cheque.ContaCorrente = 1;
        cheque.ValorCheque = Dec("10.00");
        cheque.NumCheque = QStringLiteral("124");
        cheque.DtEmissao = QDate(2026, 3, 12);
        outra->StartTransaction();
        cheque.GravaCheque(0);
        outra->Commit();
    };
    const QString texto = MensagemDe([&p] { p->ImprimeCheques(); });
    EXPECT_EQ(m_telas, QStringList{"124|FORNECEDOR TESTE|F"});
    EXPECT_EQ(texto, QString::fromUtf8("-Os cheques emitidos serão ignorados pelo sistema.\r\n"
                                       "-Cheque nº 124 já emitido nesta conta!"));
    EXPECT_EQ(Conta("FINCHEQUE"), 1);
    EXPECT_EQ(Conta("FINCPAGCHEQUELINK"), 0);
    EXPECT_EQ(SituacoesBaixas(), "20,20,20");
    EXPECT_EQ(Baixas(*p), m_baixas);
}

// Title 12 recorded first must not hide title 1, whose key is the start of its
// key: the next cheque of the run is still printed.
TEST_F(EmissaoChequeTest, ChaveQueComecaAOutraNaoEscondeATituloDaMesmaExecucao)
{
    Titulo titulo;
    titulo.chave = 12;
    titulo.numero = QStringLiteral("T-12");
    titulo.valor = "70.00";
    NovoTitulo(titulo);
    Aguardando(12, "70.00", QDate(2026, 3, 5));
    auto p = Abre();
    TKxDataSet* ds = p->qTitulosEmissaoCheques;
    for (qint64 chave : {12, 1}) {
        ASSERT_TRUE(ds->Locate(QStringLiteral("PK_CPAG"), chave));
        p->dbg->SetRowSelected(true);
    }
    TKxScriptedMessageSink mensagens;
    p->ImprimeCheques();
    EXPECT_EQ(m_telas, QStringList({"124|FORNECEDOR TESTE|F", "125|FORNECEDOR TESTE|F"}));
    EXPECT_EQ(Cheques(), "124:70.00:FORNECEDOR TESTE:200 125:100.00:FORNECEDOR TESTE:200");
}

TEST_F(EmissaoChequeTest, FiltrosDaListaDeBaixasPendentes)
{
    const struct {
        const char* nome;
        QDate inicio;
        QDate fim;
        qint64 fornecedor;
        qint64 conta;
        const char* numero;
        QList<qint64> titulos;
    } casos[] = {
        {"período", QDate(2026, 3, 11), QDate(2026, 3, 12), 0, 1, nullptr, {1, 2}},
        {"fornecedor", QDate(2026, 3, 1), QDate(2026, 3, 31), 201, 1, nullptr, {2}},
        {"outra conta", QDate(2026, 3, 1), QDate(2026, 3, 31), 0, 2, nullptr, {}},
        // The number ignores the period; case counts; a quote is only text.
        {"número", QDate(2020, 1, 1), QDate(2020, 1, 31), 0, 1, "T-", {1, 2, 3}},
        {"número em minúsculas", QDate(2026, 3, 1), QDate(2026, 3, 31), 0, 1, "t-", {}},
        {"número com aspa", QDate(2026, 3, 1), QDate(2026, 3, 31), 0, 1, "T'", {}},
    };
    kxsql::Exec(C(), "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, NUMERO, DESCRICAO, "
                     "FK_AGENCIABANCARIA) VALUES (2, 1, '999-9', 'OUTRA', 10)");
    TKxScriptedMessageSink mensagens;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        auto p = Abre();
        p->SetPeriodo(c.inicio, c.fim);
        p->ForEspecifico->setChecked(c.fornecedor != 0);
        p->SetFornecedor(c.fornecedor);
        p->SetContaCorrente(c.conta);
        p->chkDocEspecifico->setChecked(c.numero != nullptr);
        if (c.numero)
            p->NumDocto->setText(QString::fromUtf8(c.numero));
        p->CarregaBaixasPendentes();
        QList<qint64> titulos;
        TKxDataSet* ds = p->qTitulosEmissaoCheques;
        for (ds->First(); !ds->Eof(); ds->Next())
            titulos << ds->FieldByName(QStringLiteral("PK_CPAG"))->AsLargeInt();
        EXPECT_EQ(titulos, c.titulos);
    }
    EXPECT_EQ(mensagens.Texts(), QStringList());
}

TEST_F(EmissaoChequeTest, LocalizarTitulo)
{
    auto p = Abre();
    TKxScriptedMessageSink mensagens;
    p->breNumDocto->setText(QStringLiteral(" T-2 "));
    p->btnLocalizar->click();
    EXPECT_EQ(p->qTitulosEmissaoCheques->FieldByName(QStringLiteral("PK_CPAG"))->AsLargeInt(), 2);
    p->breNumDocto->setText(QStringLiteral("X'9"));
    p->btnLocalizar->click();
    EXPECT_EQ(mensagens.Texts(), QStringList{QString::fromUtf8("Título X'9 não localizado !")});
}

} // namespace
