// The batch write-off of payable titles, headless: the batch's checks, each
// payment form's outcome (batch document, one movement of the total, titles
// waiting for their cheque or borderô), a failure in the middle leaving
// nothing, and a title paid elsewhere after it was listed refusing the batch.
#include "cpag_fixture.h"
#include "cpagbaixalotehandle.h"

#include "checkacess.h"
#include "checkalcada.h"
#include "testdatabase.h"

#include <algorithm>

namespace {

using namespace cpagtest;

// Each case changes one field of a batch that passes, then expects the message of the failure and
// the field it points at.
TEST(CPagBaixaLoteValida, CadaFalhaComSuaMensagemESeuCampo)
{
    TLoteBaixaCPag completo;
    completo.DtPagamento = QDate(2026, 3, 10);
    completo.TipoDoc = 60;
    completo.NumDoctoPag = QStringLiteral("L-1");
    completo.DtEmissaoDocto = QDate(2026, 3, 10);
    completo.ContaCorrente = 1;
    // The value has three decimal places while the titles total 150.00. The comparison is made
    // after rounding, so 150.004 passes and 150.01 in a later case fails.
    completo.ValorLote = Dec("150.004");
    struct Caso {
        const char* nome;
        int selecionados;
        std::function<void(TLoteBaixaCPag&)> muda;
        const char* mensagem;
        TCampoLote campo;
    };
    // A single selected title fails on the grid alone. Form 20 shows that number and emission are
    // not asked for that form.
    const Caso casos[] = {
        {"um título só", 1, [](TLoteBaixaCPag&) {},
         "É obrigatório selecionar, no mínimo, dois títulos para efetuar Baixa em Lote!", TCampoLote::Grade},
        {"sem data", 2, [](TLoteBaixaCPag& l) { l.DtPagamento = QDate(); },
         "Obrigatório informar a \"Data de Pagamento\" !", TCampoLote::DtPagamento},
        {"sem forma", 2, [](TLoteBaixaCPag& l) { l.TipoDoc = 0; }, "Obrigatório informar a \"Forma de Pagamento\" ",
         TCampoLote::TipoDoc},
        {"sem número", 2, [](TLoteBaixaCPag& l) { l.NumDoctoPag = QStringLiteral("  "); },
         "Obrigatório informar o \"Número Documento.\"", TCampoLote::NumDocto},
        {"sem emissão", 2, [](TLoteBaixaCPag& l) { l.DtEmissaoDocto = QDate(); },
         "Obrigatório informar a \"Data de Emissão\" do Documento!", TCampoLote::DtEmissao},
        {"cheque não pede número nem emissão", 2,
         [](TLoteBaixaCPag& l) {
             l.TipoDoc = 20;
             l.NumDoctoPag.clear();
             l.DtEmissaoDocto = QDate();
         },
         "", TCampoLote::Nenhum},
        {"valor diferente depois de arredondar", 2, [](TLoteBaixaCPag& l) { l.ValorLote = Dec("150.01"); },
         "O \"Valor do Lote\" não esta coincidindo com o valor dos \"Títulos Selecionados\"! ", TCampoLote::ValorLote},
        {"sem conta", 2, [](TLoteBaixaCPag& l) { l.ContaCorrente = 0; }, "Obrigatório informar a \"Conta Corrente\" ",
         TCampoLote::ContaCorrente},
        {"completo", 2, [](TLoteBaixaCPag&) {}, "", TCampoLote::Nenhum},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new copy per case keeps one case's change out of the next.
        TLoteBaixaCPag lote = completo;
        c.muda(lote);
        // The first argument is the number of selected titles and the third is their total. An
        // empty message with TCampoLote::Nenhum means the batch passes.
        const TFalhaLote falha = TCPagBaixaLoteHandle::ValidaLote(c.selecionados, lote, Dec("150.00"));
        EXPECT_EQ(falha.Mensagem, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(falha.Campo, c.campo);
    }
}

// Three open titles of 100.00, 50.00 and 30.00, each apportioned 60/40.
class CPagBaixaLoteTest : public CPagTest {
protected:
    void SetUp() override
    {
        CPagTest::SetUp();
        const char* valores[] = {"100.00", "50.00", "30.00"};
        for (int i = 0; i < 3; ++i) {
            Titulo t;
            t.chave = i + 1;
            t.numero = QStringLiteral("L-%1").arg(i + 1);
            t.valor = valores[i];
            NovoTitulo(t);
            const TKxDecimal valor = Dec(valores[i]);
            // Each apportionment is rounded to two places from 60% and 40%. 100.00 gives 60.00 and
            // 40.00, 50.00 gives 30.00 and 20.00, and 30.00 gives 18.00 and 12.00, so each title's
            // rows add up to its value.
            NovoRateio(t.chave, 1, 1, qPrintable(fintestes::Txt(TKxDecimal::FromDouble(valor.ToDouble() * 0.6, 2))));
            NovoRateio(t.chave, 2, 1, qPrintable(fintestes::Txt(TKxDecimal::FromDouble(valor.ToDouble() * 0.4, 2))));
            m_titulos << TTituloLoteCPag{t.chave, valor};
        }
        m_lote.DtPagamento = QDate(2026, 3, 10);
        m_lote.ContaCorrente = 1;
        m_lote.NumDoctoPag = QStringLiteral("LT-9");
        m_lote.DtEmissaoDocto = QDate(2026, 3, 9);
        // 180.00 is the sum 100.00 + 50.00 + 30.00, the amount the batch must match.
        m_lote.ValorLote = Dec("180.00");
    }

    // Lists the situations of all titles in key order, comma separated, for example "1,1,1" when
    // nothing was paid.
    QString Situacoes() const
    {
        return Coluna("SELECT LIST(FK_SITUACAO, ',') FROM (SELECT FK_SITUACAO FROM FINCPAG ORDER BY PK_CPAG)");
    }

    // Holds the key and value of each title in the batch, in the order the handle receives them.
    QVector<TTituloLoteCPag> m_titulos;
    TLoteBaixaCPag m_lote;
};

TEST_F(CPagBaixaLoteTest, CadaFormaComSeuDocumentoEMovimento)
{
    struct Caso {
        const char* nome;
        int forma;
        bool movimenta;
        const char* situacoes;
        const char* documento;
        int movimentos;
        bool cheques;
        bool borderos;
    };
    // Every form writes three write-offs. Cash (40) and the form without movement (60) end the
    // titles at 10 with one document for all three. Cheque (20) and borderô (125) leave the titles
    // at 20 and 22 with no document, and each sets its own pending flag.
    const Caso casos[] = {
        {"dinheiro", 40, true, "10,10,10", "./40/180.00/LOTE DE DOCUMENTOS/3", 1, false, false},
        {"cheque", 20, true, "20,20,20", "<null>", 0, true, false},
        {"borderô", 125, true, "22,22,22", "<null>", 0, false, true},
        {"forma sem movimento", 60, false, "10,10,10", "LT-9/60/180.00/LOTE DE DOCUMENTOS/3", 0, false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Resets the titles to open and unpaid and removes what the previous case wrote, children
        // before parents.
        m_db.Execute({"DELETE FROM FINCPAGCHEQUELINK", "DELETE FROM FINCHEQUE", "DELETE FROM FINMOVCTACORRAPROPRATEIO",
                      "DELETE FROM FINMOVCTACORR", "DELETE FROM FINCPAGDOCBAIXALINK", "DELETE FROM FINCPAGDOCBAIXA",
                      "UPDATE FINCPAG SET FK_SITUACAO = 1, VALORPAGO = 0, VALORBRUTOPAGO = 0"});
        // UPDATE OR INSERT lets each case define the form whether or not it already exists.
        TipoDoc(c.forma, c.movimenta);
        TLoteBaixaCPag lote = m_lote;
        lote.TipoDoc = c.forma;
        // Form 40's document is expected under the number "." rather than LT-9.
        if (c.forma == 40)
            lote.NumDoctoPag = QStringLiteral(".");
        // Uses a new handle per case, so the pending flags read below come only from this batch.
        TCPagBaixaLoteHandle baixa;
        baixa.Baixa(lote, m_titulos);
        EXPECT_EQ(Situacoes(), c.situacoes);
        EXPECT_EQ(Conta("FINCPAGDOCBAIXA"), 3);
        // Reads the document's number, form, value, payee and count of linked write-offs, or
        // "<null>" when no document was written.
        EXPECT_EQ(Coluna("SELECT F.NUMCHEQUE || '/' || F.FK_TIPODOC || '/' || CAST(F.VALORCHEQUE AS NUMERIC(18,2)) || "
                         "'/' || F.FAVORECIDO || '/' || (SELECT COUNT(*) FROM FINCPAGCHEQUELINK L "
                         "WHERE L.FK_CPAGCHEQUE = F.PK_CHEQUE) FROM FINCHEQUE F"),
                  QString::fromUtf8(c.documento));
        // The write-offs move no account; the batch document moves it once.
        EXPECT_EQ(Conta("FINMOVCTACORR"), c.movimentos);
        if (c.movimentos) {
            // The single movement carries the 180.00 total with origin 110, and its apportionment
            // rows add back up to the same total.
            EXPECT_EQ(Coluna("SELECT CAST(VALORMOVTO AS NUMERIC(18,2)) || '/' || FK_ORIGEMDOC FROM FINMOVCTACORR"),
                      "180.00/110");
            EXPECT_EQ(Coluna("SELECT CAST(SUM(VALORRATEIO) AS NUMERIC(18,2)) FROM FINMOVCTACORRAPROPRATEIO"),
                      "180.00");
        }
        EXPECT_EQ(baixa.ChequesPendentes, c.cheques);
        EXPECT_EQ(baixa.BorderosPendentes, c.borderos);
    }
}

// The third title vanished after it was listed: nothing of the batch stays.
TEST_F(CPagBaixaLoteTest, FalhaNoTerceiroTituloNadaGrava)
{
    TipoDoc(40, true);
    m_lote.TipoDoc = 40;
    m_lote.NumDoctoPag = QStringLiteral(".");
    // Titles 1 and 2 come first and are handled before key 99 fails. The zero counts below show
    // that their writes were taken back too.
    m_titulos[2].Chave = 99;
    TCPagBaixaLoteHandle baixa;
    EXPECT_EQ(MensagemDe([&] { baixa.Baixa(m_lote, m_titulos); }),
              QString::fromUtf8("-Título de ID 99 não encontrado!"));
    EXPECT_EQ(Situacoes(), "1,1,1");
    EXPECT_EQ(Conta("FINCPAGDOCBAIXA"), 0);
    EXPECT_EQ(Conta("FINCHEQUE"), 0);
    EXPECT_EQ(Conta("FINMOVCTACORR"), 0);
    EXPECT_EQ(Conta("FINCPAGOCORRENCIA"), 0);
}

// Another workstation paid part of the second title after the list was read.
TEST_F(CPagBaixaLoteTest, TituloPagoEmPartePorOutraEstacaoRecusaOLote)
{
    TipoDoc(40, true);
    m_lote.TipoDoc = 40;
    m_lote.NumDoctoPag = QStringLiteral(".");
    // The second connection stands for another workstation, outside the handle's transaction.
    TKxConnection* outra = m_db.NewConnection();
    kxsql::Exec(outra, "UPDATE FINCPAG SET VALORPAGO = 20, VALORBRUTOPAGO = 20, FK_SITUACAO = 9 WHERE PK_CPAG = 2");
    TCPagBaixaLoteHandle baixa;
    EXPECT_EQ(MensagemDe([&] { baixa.Baixa(m_lote, m_titulos); }),
              QString::fromUtf8("-O título L-2 foi alterado por outro usuário! Liste os títulos novamente."));
    EXPECT_EQ(Conta("FINCPAGDOCBAIXA"), 0);
    // Title 2 keeps the other station's situation 9 and 20.00, so the refusal leaves that change
    // in place.
    EXPECT_EQ(Situacoes(), "1,9,1");
    EXPECT_EQ(Coluna("SELECT CAST(VALORBRUTOPAGO AS NUMERIC(18,2)) FROM FINCPAG WHERE PK_CPAG = 2"), "20.00");
}

// The user's payment limit is checked by the handle itself, on the stored
// amounts inside the batch's transaction: a caller that skips the screen's
// check still pays nothing beyond it, and the titles written before the one
// beyond the limit are taken back.
TEST_F(CPagBaixaLoteTest, TituloForaDaAlcadaRecusaOLoteMesmoSemATela)
{
    TipoDoc(40, true);
    m_lote.TipoDoc = 40;
    m_lote.NumDoctoPag = QStringLiteral(".");
    // The title of 100,00 comes last.
    std::reverse(m_titulos.begin(), m_titulos.end());
    FreeCheckAcess();
    CheckAcess()->Carrega(1, false, false);
    struct Caso {
        const char* nome;
        int limite;
        const char* erro;
        const char* situacoes;
    };
    // Limit 99 refuses L-1 of 100.00 and takes back titles 3 and 2 written before it. Limit 100
    // shows that an amount equal to FINAL is allowed.
    const Caso casos[] = {
        {"beyond the limit", 99, "-O título L-1, de 100,00, está fora da sua alçada de pagamento; nenhum título foi baixado.",
         "1,1,1"},
        {"within the limit", 100, "<sem exceção>", "10,10,10"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case rewrites the single limit row, ranging from 0 to the case's value, together
        // with its operator and usage rows.
        m_db.Execute({"DELETE FROM WFALCADACOOPERADOR", "DELETE FROM WFALCADAUSO", "DELETE FROM WFALCADA",
                      QStringLiteral("INSERT INTO WFALCADA (PK_ALCADA, APELIDO, DESCRICAO, INICIO, FINAL, FK_ALCADATIPO) "
                                     "VALUES (1, 'PAGTO', 'PAGTO', 0, %1, 1)")
                          .arg(c.limite),
                      "INSERT INTO WFALCADACOOPERADOR (PK_ALCADACOOPERADOR, FK_ALCADA, FK_COOPERADOR) VALUES (1, 1, 1)",
                      "INSERT INTO WFALCADAUSO (PK_ALCADAUSO, FK_ALCADATIPO) VALUES (1, 1)"});
        // Released once the limit rows are rewritten and before the batch runs, as the differing
        // outcomes of the two cases need.
        FreeCheckAlcada();
        TCPagBaixaLoteHandle baixa;
        EXPECT_EQ(MensagemDe([&] { baixa.Baixa(m_lote, m_titulos); }), QString::fromUtf8(c.erro));
        EXPECT_EQ(Situacoes(), c.situacoes);
        // A refused batch ("1,1,1") leaves no write-off, document, movement or occurrence. An
        // accepted one writes three write-offs, one document and one movement.
        EXPECT_EQ(Conta("FINCPAGDOCBAIXA"), QByteArray(c.situacoes) == "1,1,1" ? 0 : 3);
        EXPECT_EQ(Conta("FINCHEQUE"), QByteArray(c.situacoes) == "1,1,1" ? 0 : 1);
        EXPECT_EQ(Conta("FINMOVCTACORR"), QByteArray(c.situacoes) == "1,1,1" ? 0 : 1);
        EXPECT_EQ(Conta("FINCPAGOCORRENCIA") > 0, QByteArray(c.situacoes) != "1,1,1");
    }
    // Both are released again once the cases end, so no loaded access or limit is left behind by
    // this test.
    FreeCheckAlcada();
    FreeCheckAcess();
}

} // namespace
