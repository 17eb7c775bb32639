// The MDF-e screen: the hand-over from the note screen, the operations'
// log and the stored XML shown.
#include "nfetelas_fixture.h"

#include "frmmdfe.h"

#include "mdfehandle.h"
#include "mdfeitem.h"
#include "mdfetransp.h"

#include "kxsql.h"
#include "lookupform.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class FrmMDFeTest : public nfetelas::NfeTelasTest {
protected:
    FrmMDFeTest() : m_certificadoAntigo(TFrmMDFe::AbreCertificado)
    {
        TFrmMDFe::AbreCertificado = [](TCertificadoA1& certificado) {
            certificado.CarregaArquivo(nfeteste::TCertificadoTeste::Instancia().Pfx(), nfeteste::TCertificadoTeste::Senha);
        };
        const QString chave = nfeteste::ChaveTeste(QStringLiteral("12345678000195"), QStringLiteral("601")).Chave();
        m_chaveNFe = chave;
        m_banco.Execute({
            "Insert Into AllEndCliFor (Pk_EndCliFor, Fk_CliFor, Fk_Municipio, Fk_UF) Values (61, 1, 3304557, 'RJ')",
            "Insert Into PedidoNota (Pk_PedidoNota, Fk_Empresa, Fk_CliFor, Numero, TotalGeral, PesoBruto) "
            "Values (601, 1, 1, '000601', 100, 10)",
            QStringLiteral("Insert Into Nota (Pk_PedidoNota, Id_Nfe) Values (601, '%1')").arg(chave),
            "Insert Into NotaSaida (Pk_PedidoNota, Fk_NotaSaidaStatus, Fk_EndEntrega) Values (601, 2, 61)",
            QStringLiteral("Insert Into Nfe (Pk_PedidoNota, Id_Nfe, NumProtocoloRec) Values (601, '%1', '1352600001')")
                .arg(chave),
        });
    }

    ~FrmMDFeTest() override { TFrmMDFe::AbreCertificado = m_certificadoAntigo; }

    // The screen opened as the launcher opens it, with the action's data.
    std::unique_ptr<TFrmMDFe> Abre(QObject* mdfe)
    {
        m_acao = std::make_unique<QAction>();
        m_acao->setObjectName(QStringLiteral("actMDFe"));
        if (mdfe)
            m_acao->setData(QVariant::fromValue(mdfe));
        auto tela = std::make_unique<TFrmMDFe>();
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->SetAcao(m_acao.get());
        tela->CreateForm();
        tela->resize(1280, 720);
        tela->show();
        return tela;
    }

    std::function<void(TCertificadoA1&)> m_certificadoAntigo;
    QString m_chaveNFe;
    std::unique_ptr<QAction> m_acao;
};

TEST_F(FrmMDFeTest, NotaJaManifestadaAbreEsseManifesto)
{
    m_banco.Execute({"Insert Into Mdfe (Pk_Mdfe, Fk_Empresa, Status, Veic_Placa) Values (70, 1, 1, 'ABC1234')",
                     QStringLiteral("Insert Into MdfeItem (Pk_MdfeItem, Fk_Mdfe, Fk_PedidoNota, Chv_Nfe) "
                                    "Values (71, 70, 601, '%1')")
                         .arg(m_chaveNFe)});
    TMdfeTransp* mdfe = TMDFeHandle::GerarDaNota(601);
    auto tela = Abre(mdfe);
    EXPECT_EQ(tela->MDFe(), mdfe) << "the screen works on the object handed over";
    EXPECT_EQ(tela->MDFe()->GetFieldAsLargeInt(TMdfeTransp::Pk_mdfe), 70);
    EXPECT_EQ(tela->MDFe()->GetFieldAsString(TMdfeTransp::Veic_placa), "ABC1234");
    EXPECT_EQ(tela->windowTitle(), "MDF-e gerado a partir de NOTA...");
    EXPECT_TRUE(m_caixas.contains("Verifique e complemente os dados da MDF-e.")) << m_caixas.join('|').toStdString();
    EXPECT_FALSE(m_acao->data().isValid()) << "the action's data is cleared";
    EXPECT_EQ(tela->KxPageControl->currentWidget(), tela->KxPagDados);
    tela->hide();
    tela->DestroyForm();
}

TEST_F(FrmMDFeTest, NotaNovaTrazUmManifestoComEla)
{
    TMdfeTransp* mdfe = TMDFeHandle::GerarDaNota(601);
    auto tela = Abre(mdfe);
    EXPECT_EQ(tela->MDFe()->GetItens()->RecordCount(), 1);
    EXPECT_EQ(tela->MDFe()->GetItens()->GetFieldAsString(TMDFeItem::Chv_nfe), m_chaveNFe);
    EXPECT_EQ(tela->MDFe()->GetFieldAsString(TMdfeTransp::Fk_uf_fin), "RJ");
    tela->hide();
    tela->DestroyForm();
}

TEST_F(FrmMDFeTest, CarregarXmlMostraOXmlIndentadoEEnviarSemSerieRecusa)
{
    m_banco.Execute({"Insert Into Mdfe (Pk_Mdfe, Fk_Empresa, Status, Xml) Values (80, 1, 1, "
                     "'<MDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\"><infMDFe><ide/></infMDFe></MDFe>')"});
    auto tela = Abre(nullptr);
    ASSERT_TRUE(tela->CarregaBusiness(80));
    tela->BtnLoadXMLClick();
    EXPECT_TRUE(tela->mmLog->toPlainText().contains("\n  <infMDFe>")) << tela->mmLog->toPlainText().toStdString();
    const QString mensagem = nfeteste::MensagemDe([&] { tela->BtnEnviarClick(); });
    EXPECT_EQ(mensagem, "-Informe a série do MDF-e.");
    tela->hide();
    tela->DestroyForm();
}

// A manifest whose last answer has no description row is still listed, with its code.
TEST_F(FrmMDFeTest, PesquisaMostraManifestoDeStatusSemDescricao)
{
    m_banco.Execute({"Insert Into Mdfe (Pk_Mdfe, Fk_Empresa, Status) Values (90, 1, 204)",
                     "Insert Into Mdfe (Pk_Mdfe, Fk_Empresa, Status) Values (91, 1, 100)"});
    auto tela = Abre(nullptr);
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(m_banco.Connection(), tela->LookUpForm->SQL().join(QLatin1Char(' ')) + " Order By 1",
                      {{QStringLiteral("EMPRESA"), 1}});
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(linhas[0][4].toString().trimmed(), "204");
    EXPECT_EQ(linhas[1][4].toString().trimmed(), "Autorizado o uso do MDF-e");
    tela->hide();
    tela->DestroyForm();
}

}  // namespace
