// The payment-instruction frame on a host form, offscreen: the slip line read
// through the input box, the line boxes' masks, the DOC purpose, the lists of
// the layout and the first error of a full check.
#include "mancpaginstrpagto.h"

#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxedit.h"
#include "kxexitcontrol.h"
#include "kxfield.h"
#include "kxformattext.h"
#include "kxinputboxtext.h"
#include "kxmessagesink.h"
#include "labeldbedit.h"
#include "testdatabase.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace instrucaopagto_frame_test {

const char* const kTabelas =
    "#MODO_PAGAMENTO\n"
    "01 = Credito em conta\n"
    "16 = Tributos @CHK_COD_BARRAS,@PAG_TRIBUTOS\n"
    "30 = Titulos @CHK_COD_BARRAS\n"
    "#TITULO_MOVTO_TIPO\n"
    "0 = Inclusao\n"
    "9 = Exclusao\n";

// Runs `answer` on the modal dialog the next call opens, from inside its loop.
void WhenModal(std::function<void(QWidget*)> answer)
{
    QTimer::singleShot(0, [answer] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        answer(modal);
    });
}

QString Figuras(const TKxEdit* campo)
{
    return campo->MaskedText().remove(QLatin1Char(' ')).remove(QLatin1Char('_'));
}

class FrameInstrucao : public ::testing::Test {
protected:
    void SetUp() override
    {
        KxSetSaidaAbortada(false);
        m_db.Execute({"UPDATE OR INSERT INTO ALLBANCOS (PK_BANCOS, NOMECOMPLETO) VALUES ('001', 'BANCO DO BRASIL')"});
        m_dados.SetConnection(m_db.Connection());
        m_dados.SetCommandText(QStringLiteral("SELECT * FROM FINCPAGINSTRPAGTO WHERE FK_CPAG = :PK_CPAG"));
        m_dados.SetParamByName(QStringLiteral("PK_CPAG"), 1);
        m_dados.Open();
        m_host.resize(900, 400);
        m_frame = new TmanCPagInstrPagto(&m_host);
        m_frame->SetDataSet(&m_dados);
        m_frame->SetTitulo(1);
    }

    void CarregaLayout(const char* tabelas = kTabelas)
    {
        m_frame->GetFormatText()->CarregaTabelas(QString::fromUtf8(tabelas));
    }

    void EscolheModalidade(const char* codigo)
    {
        const int indice = m_frame->ModalidadePagto->ItemsKey().indexOf(QString::fromLatin1(codigo));
        ASSERT_GE(indice, 0);
        m_frame->ModalidadePagto->setCurrentIndex(indice);
        m_frame->ModalidadePagtoChange();
    }

    void LeLinha(const char* linha)
    {
        WhenModal([linha](QWidget* modal) {
            auto* box = qobject_cast<TKxInputBoxText*>(modal);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Digite a Linha digitavel!!"));
            box->Valor->setText(QString::fromLatin1(linha));
            box->btnOk->click();
        });
        m_frame->btCodBarras->click();
    }

    QStringList Campos() const
    {
        return {Figuras(m_frame->Campo1), Figuras(m_frame->Campo2), Figuras(m_frame->Campo3),
                Figuras(m_frame->Campo4)};
    }

    QString Coluna(const char* nome) const
    {
        TKxField* campo = m_dados.FieldByName(QString::fromLatin1(nome));
        return campo->IsNull() ? QStringLiteral("<nulo>") : campo->AsString();
    }

    TKxTestDatabase m_db;
    TKxDataSet m_dados;
    QWidget m_host;
    TmanCPagInstrPagto* m_frame = nullptr;
};

TEST_F(FrameInstrucao, LinhaDoBoletoPelaCaixaPreencheOsQuatroCampos)
{
    CarregaLayout();
    EscolheModalidade("30");
    EXPECT_EQ(m_dados.State(), dsInsert);  // appended on the first edit
    EXPECT_EQ(Coluna("FK_CPAG"), QStringLiteral("1"));
    // The line typed with its dots and blanks; the last field is rebuilt from
    // the digit, the due factor (4 figures) and the amount in cents (10).
    LeLinha("00190.00009 02345.678904 00012.345179 6 15080000003500");
    EXPECT_EQ(Campos(), (QStringList{"0019000009", "02345678904", "00012345179", "615080000003500"}));
    EXPECT_EQ(Coluna("LINHADIGITAVEL"), QStringLiteral("00190000090234567890400012345179615080000003500"));
    EXPECT_EQ(m_frame->Entidade()->CodBarrasInfo().Banco, 1);
}

TEST_F(FrameInstrucao, LinhaDeArrecadacaoSobTributoDaQuatroCamposDeDoze)
{
    CarregaLayout();
    EscolheModalidade("16");
    EXPECT_EQ(m_frame->Campo1->Mascara(), QStringLiteral("############;0;_"));
    EXPECT_EQ(m_frame->Campo4->width(), 80);
    EXPECT_EQ(m_frame->Campo4->x(), 259);
    LeLinha("836500000010478400480107000000000000012345678903");
    EXPECT_EQ(Campos(), (QStringList{"836500000010", "478400480107", "000000000000", "012345678903"}));
    EXPECT_EQ(Coluna("LINHADIGITAVEL"), QStringLiteral("836500000010478400480107000000000000012345678903"));
}

TEST_F(FrameInstrucao, MascaraDoQuartoCampoPeloInicioDoPrimeiro)
{
    CarregaLayout();
    EscolheModalidade("30");
    EXPECT_EQ(m_frame->Campo4->width(), 110);
    EXPECT_EQ(m_frame->Campo2->x(), 94);
    const struct {
        const char* Campo1;
        const char* Mascara;
    } casos[] = {
        {"2379123405", "# #### ##########;0;_"},
        {"0019000009", "# ##############;0;_"},
        {"8365000000", "############;0;_"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Campo1);
        m_frame->Campo1->setText(QString::fromLatin1(c.Campo1));
        m_frame->Campo1Exit();
        EXPECT_EQ(m_frame->Campo4->Mascara(), QString::fromLatin1(c.Mascara));
        EXPECT_TRUE(Coluna("LINHADIGITAVEL").startsWith(QString::fromLatin1(c.Campo1)));
    }
}

TEST_F(FrameInstrucao, TrocarOTipoDoDocLimpaAFinalidade)
{
    CarregaLayout();
    EscolheModalidade("01");
    m_dados.FieldByName(QStringLiteral("DOCTIPO"))->SetAsString(QStringLiteral("C"));
    m_frame->CarregaFinalidades();
    EXPECT_EQ(m_frame->DocFinalidade->count(), 15);
    m_dados.FieldByName(QStringLiteral("DOCFINALIDADE"))->SetAsString(QStringLiteral("05"));

    m_dados.FieldByName(QStringLiteral("DOCTIPO"))->SetAsString(QStringLiteral("D"));
    m_frame->DocTipoChange();
    EXPECT_EQ(Coluna("DOCFINALIDADE"), QStringLiteral("<nulo>"));
    EXPECT_EQ(m_frame->DocFinalidade->count(), 2);
    EXPECT_EQ(m_frame->DocFinalidade->ItemsKey(), (QStringList{"01", "12"}));
}

TEST_F(FrameInstrucao, ListasDoLayoutOuAsDeProjeto)
{
    EXPECT_EQ(m_frame->ModalidadePagto->ItemsKey(), (QStringList{"01", "02", "03", "05", "07", "08", "31"}));
    EXPECT_EQ(m_frame->TipoMovimento->ItemsKey(), (QStringList{"0", "5", "9"}));
    EXPECT_EQ(m_frame->TipoMovimento->itemText(1), QStringLiteral("Alteração"));

    CarregaLayout();
    EXPECT_EQ(m_frame->ModalidadePagto->ItemsKey(), (QStringList{"01", "16", "30"}));
    EXPECT_EQ(m_frame->ModalidadePagto->itemText(2), QStringLiteral("30 - Titulos"));
    EXPECT_EQ(m_frame->TipoMovimento->ItemsKey(), (QStringList{"0", "9"}));

    // A layout without the movement table leaves that list empty.
    CarregaLayout("#MODO_PAGAMENTO\n01 = Credito em conta\n");
    EXPECT_EQ(m_frame->TipoMovimento->count(), 0);

    // An outside layout drives the lists and the rules once set.
    TKxFormatText externo;
    m_frame->SetFormatText(&externo);
    EXPECT_EQ(m_frame->GetFormatText(), &externo);
    externo.CarregaTabelas(QStringLiteral("#MODO_PAGAMENTO\n45 = Externo @CHK_COD_BARRAS\n"));
    EXPECT_EQ(m_frame->ModalidadePagto->ItemsKey(), (QStringList{"45"}));
    EscolheModalidade("45");
    EXPECT_TRUE(m_frame->Entidade()->ExigeCodBarras());
    EXPECT_FALSE(m_frame->Entidade()->ExigeInfoDoc());
    m_frame->SetFormatText(nullptr);
}

TEST_F(FrameInstrucao, ValidaComDadosMostraOPrimeiroErroEFocaSeuControle)
{
    m_host.show();
    QApplication::setActiveWindow(&m_host);
    CarregaLayout();
    EscolheModalidade("01");
    m_frame->DtEfetivacaoPagto->setFocus();

    // Leaving a field fills and switches, but shows nothing.
    TKxScriptedMessageSink sink;
    EXPECT_TRUE(m_frame->Valida(m_frame->FK_Bancos));
    EXPECT_EQ(sink.Count(), 0);

    EXPECT_FALSE(m_frame->Valida(&m_dados));
    ASSERT_EQ(sink.Count(), 1);
    EXPECT_EQ(sink.Last().Text.trimmed(), QStringLiteral("Tipo de Movimento deve ser preenchido!"));
    EXPECT_EQ(QApplication::focusWidget(), m_frame->TipoMovimento);

    m_dados.FieldByName(QStringLiteral("TIPOMOVIMENTO"))->SetAsString(QStringLiteral("0"));
    EXPECT_TRUE(m_frame->Valida(&m_dados));
    EXPECT_EQ(sink.Count(), 1);
}

TEST_F(FrameInstrucao, TituloSemChaveDesabilitaOQuadro)
{
    m_frame->SetTitulo(0);
    EXPECT_FALSE(m_frame->isEnabled());
    m_frame->SetTitulo(7);
    EXPECT_TRUE(m_frame->isEnabled());
}

}  // namespace instrucaopagto_frame_test
