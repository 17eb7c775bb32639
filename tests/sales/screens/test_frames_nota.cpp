// The document frames and dialogs the order and note screens share,
// offscreen: the extra natures (the destination ICMS rate has its own column,
// the acquirer's columns are the extra nature's), the custom instalments'
// closing rule, and the messages frame.
#include "../../documents/documentos_fixture.h"

#include "framensagenscfop.h"
#include "frapedidonotanaturezaextra.h"
#include "frmdicomplementar.h"
#include "frmpedidonotacondpagto.h"
#include "frmpedidonotanaturezaextra.h"

#include "itempedidonota.h"
#include "kxdbcombobox.h"
#include "kxboundedit.h"
#include "kxdbedit.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "pedidonotacondpagto.h"
#include "pedidonotamensagem.h"
#include "pedidonotanaturezaextra.h"

#include <QDate>
#include <QLineEdit>

namespace test_frames_nota {
namespace {

class FramesNotaTest : public DocumentosTest {
protected:
    // The edits of a window bound to a column, by object name.
    static QStringList EditsDe(QWidget* janela, const QString& coluna)
    {
        QStringList nomes;
        for (TKxDBEdit* edit : janela->findChildren<TKxDBEdit*>())
            if (edit->DataField().compare(coluna, Qt::CaseInsensitive) == 0)
                nomes << edit->objectName();
        nomes.sort();
        return nomes;
    }

    TPedidoNota m_nota;
    TKxScriptedMessageSink m_caixas;
};

TEST_F(FramesNotaTest, ExtraNatureEditsReachTheirOwnColumns)
{
    NovoCabecalho(m_nota);
    TPedidoNotaNaturezaExtra* naturezas = m_nota.GetNaturezaExtra();
    naturezas->Append();
    TFraPedidoNotaNaturezaExtra frame;
    frame.SetPedidoNota(&m_nota);
    // "% ICMS Dest" is the destination rate; the PIS value is edited on its own tab only.
    EXPECT_EQ(EditsDe(&frame, QStringLiteral("ALIQICMSDEST")), QStringList{QStringLiteral("EdtAliqIcmsDest")});
    EXPECT_EQ(EditsDe(&frame, QStringLiteral("VLRPIS")), QStringList{QStringLiteral("VlrPis")});
    TFrmDIComplementar di;
    di.SetNaturezaExtra(naturezas);
    EXPECT_EQ(di.CnpjAdquinte->DataField().toUpper(), QStringLiteral("CNPJADQUINTE"));
    EXPECT_EQ(di.UfAdquinte->DataField().toUpper(), QStringLiteral("UFADQUINTE"));
    // Every edit of both finds its column in the extra nature.
    for (QWidget* janela : {static_cast<QWidget*>(&frame), static_cast<QWidget*>(&di)})
        for (TKxDBEdit* edit : janela->findChildren<TKxDBEdit*>())
            EXPECT_TRUE(edit->GetField()) << edit->objectName().toStdString() << " -> "
                                          << edit->DataField().toStdString();
    naturezas->SetFieldAsString(TPedidoNotaNaturezaExtra::CnpjAdquinte, QStringLiteral("11222333000181"));
    EXPECT_EQ(di.CnpjAdquinte->GetField()->AsString(), QStringLiteral("11222333000181"));
}

TEST_F(FramesNotaTest, ExtraNatureRatesComputeOnlyOverABase)
{
    NovoCabecalho(m_nota);
    TPedidoNotaNaturezaExtra* naturezas = m_nota.GetNaturezaExtra();
    naturezas->Append();
    TFraPedidoNotaNaturezaExtra frame;
    frame.SetPedidoNota(&m_nota);
    const struct {
        int base;
        int taxa;
        int valor;
        const char* baseNova;
        const char* taxaNova;
        const char* esperado;
        void (TFraPedidoNotaNaturezaExtra::*saida)();
    } casos[] = {
        {TPedidoNotaNaturezaExtra::BASEIPI, TPedidoNotaNaturezaExtra::ALIQIPI, TPedidoNotaNaturezaExtra::VLRIPI, "0",
         "10", "0", &TFraPedidoNotaNaturezaExtra::EdtAliqIpiExit},
        {TPedidoNotaNaturezaExtra::BASEIPI, TPedidoNotaNaturezaExtra::ALIQIPI, TPedidoNotaNaturezaExtra::VLRIPI,
         "200", "10", "20", &TFraPedidoNotaNaturezaExtra::EdtAliqIpiExit},
        {TPedidoNotaNaturezaExtra::BaseIcmsDest, TPedidoNotaNaturezaExtra::AliqFCP, TPedidoNotaNaturezaExtra::VlrFcp,
         "0", "2", "0", &TFraPedidoNotaNaturezaExtra::EdtPercPobreExit},
        {TPedidoNotaNaturezaExtra::BaseIcmsDest, TPedidoNotaNaturezaExtra::AliqFCP, TPedidoNotaNaturezaExtra::VlrFcp,
         "333.33", "2", "6.67", &TFraPedidoNotaNaturezaExtra::EdtPercPobreExit},
    };
    for (const auto& caso : casos) {
        naturezas->SetFieldDecimal(caso.valor, Dec("0"));
        naturezas->SetFieldDecimal(caso.base, Dec(caso.baseNova));
        naturezas->SetFieldDecimal(caso.taxa, Dec(caso.taxaNova));
        (frame.*caso.saida)();
        EXPECT_EQ(naturezas->GetFieldAsDecimal(caso.valor), Dec(caso.esperado)) << caso.baseNova;
    }
}

TEST_F(FramesNotaTest, ClosingExtraNaturesFlagsTheNoteForRecomputation)
{
    NovoCabecalho(m_nota);
    NovoItem(m_nota, "P-1", "1", "10");
    m_nota.GetItems()->RecalcularTotais = false;
    {
        TFrmPedidoNotaNaturezaExtra dialogo(&m_nota);
        dialogo.reject();
    }
    EXPECT_TRUE(m_nota.GetItems()->RecalcularTotais);
}

TEST_F(FramesNotaTest, CustomInstalmentsCloseUnlessProgrammedAboveTheTotal)
{
    NovoCabecalho(m_nota, 1, 5);
    m_nota.SetFieldDecimal(TPedidoNota::totalGeralFinanceiro, Dec("1000"));
    TPedidoNotaCondPagto* parcelas = m_nota.GetCondPagtoCustom();
    const struct {
        const char* caso;
        QList<std::pair<const char*, const char*>> linhas;  // percentage, value
        bool fecha;
    } casos[] = {
        {"nenhuma", {}, true},
        {"100 % em valores quaisquer", {{"60", "0"}, {"40", "900"}}, true},
        {"abaixo do total", {{"0", "600"}}, true},
        {"acima do total", {{"70", "700"}, {"40", "400"}}, false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        m_caixas.Clear();
        while (parcelas->Active() && !parcelas->IsEmpty())
            parcelas->Delete();
        for (const auto& [percentual, valor] : caso.linhas) {
            parcelas->Append();
            parcelas->SetFieldDecimal(TPedidoNotaCondPagto::percentual, Dec(percentual));
            parcelas->SetFieldDecimal(TPedidoNotaCondPagto::valor, Dec(valor));
            parcelas->SetFieldAsDateTime(TPedidoNotaCondPagto::datapagto, QDateTime(QDate::currentDate(), QTime()));
            parcelas->Post();
        }
        TfrmPedidoNotaCondPagto dialogo(&m_nota, m_nota.GetInternalDataSet());
        EXPECT_EQ(dialogo.PodeFechar(), caso.fecha);
        EXPECT_EQ(m_caixas.Texts(), caso.fecha ? QStringList()
                                               : QStringList{QString::fromUtf8(
                                                     "Existe Diferença no Total do rateio das parcelas.")});
    }
}

TEST_F(FramesNotaTest, CustomInstalmentPercentageAndValueDeriveEachOther)
{
    NovoCabecalho(m_nota, 1, 5);
    m_nota.SetFieldDecimal(TPedidoNota::totalGeralFinanceiro, Dec("1000"));
    TPedidoNotaCondPagto* parcelas = m_nota.GetCondPagtoCustom();
    TfrmPedidoNotaCondPagto dialogo(&m_nota, m_nota.GetInternalDataSet());
    parcelas->Append();
    parcelas->SetFieldDecimal(TPedidoNotaCondPagto::percentual, Dec("25"));
    dialogo.PERCENTUALExit();
    EXPECT_EQ(parcelas->GetFieldAsDecimal(TPedidoNotaCondPagto::valor), Dec("250"));
    EXPECT_FALSE(dialogo.valor->isEnabled());

    parcelas->SetFieldDecimal(TPedidoNotaCondPagto::percentual, Dec("0"));
    parcelas->SetFieldDecimal(TPedidoNotaCondPagto::valor, Dec("125"));
    dialogo.valorExit();
    EXPECT_EQ(parcelas->GetFieldAsDecimal(TPedidoNotaCondPagto::percentual), Dec("12.5"));
    EXPECT_FALSE(dialogo.PERCENTUAL->isEnabled());

    // A due date before today is refused at the save.
    parcelas->SetFieldAsDateTime(TPedidoNotaCondPagto::datapagto, QDateTime(QDate::currentDate().addDays(-1), QTime()));
    bool prossegue = true;
    dialogo.ToolNavigatorBeforeManagerRec(kxNavGravar, prossegue);
    EXPECT_FALSE(prossegue);
    EXPECT_EQ(m_caixas.Texts(), QStringList{QStringLiteral("Data de Pagamento Invalida.")});
}

TEST_F(FramesNotaTest, MessagesRenumberedOnSaveAndKindsNamed)
{
    NovoCabecalho(m_nota);
    TfraMensagensCfop frame;
    frame.SetDataSetMestre(m_nota.GetInternalDataSet());
    frame.SetPedidoNota(&m_nota);
    TPedidoNotaMensagem* mensagens = m_nota.GetMensagens();
    for (const char* ordem : {"7", "3", "9"}) {
        mensagens->Append();
        mensagens->SetFieldAsString(TPedidoNotaMensagem::mensagem, QStringLiteral("M") + QLatin1String(ordem));
        mensagens->SetFieldAsString(TPedidoNotaMensagem::obs, QStringLiteral("0"));
        mensagens->SetFieldAsInteger(TPedidoNotaMensagem::ordem, QString::fromLatin1(ordem).toInt());
        mensagens->Post();
    }
    frame.ToolNavigatorAfterManagerRec(kxNavGravar, false);
    QStringList ordens;
    for (mensagens->First(); !mensagens->Eof(); mensagens->Next())
        ordens << mensagens->GetFieldAsString(TPedidoNotaMensagem::ordem).trimmed();
    QStringList esperadas;
    for (int n = 1; n <= mensagens->RecordCount(); ++n)
        esperadas << QString::number(n);
    EXPECT_EQ(ordens, esperadas);

    const struct {
        const char* chave;
        const char* nome;
    } tipos[] = {{"0", "Mensagem"},
                 {"1", "Observação"},
                 {"2", "Desativada"},
                 {"5", "Observação Exclusiva Pedido"},
                 {"6", "Observação Exclusiva Orçamento"},
                 {"9", "9"}};
    for (const auto& tipo : tipos)
        EXPECT_EQ(TfraMensagensCfop::NomeTipo(QString::fromLatin1(tipo.chave)), QString::fromUtf8(tipo.nome));

    // The picker cancelled inserts nothing.
    const int antes = mensagens->RecordCount();
    frame.SelecionaMensagemPadrao = [] { return -1; };
    frame.btnIncluirMensagemClick();
    EXPECT_EQ(mensagens->RecordCount(), antes);
    frame.ldbTextoMensagem->setText(QString());
    frame.AtualizaContador();
    EXPECT_EQ(frame.ldbTextoMensagem->Caption(), QStringLiteral("Texto da Mensagem - (1)"));
}

} // namespace
} // namespace test_frames_nota
