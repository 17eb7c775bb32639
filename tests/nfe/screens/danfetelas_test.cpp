// DANFE printing and the batch XML e-mail over authorised notes: opened from
// a note, the PDFs of a batch, and a mail with XML, DANFE, cancellation event
// and two bank slips delivered to a loopback SMTP server.
#include "danfetelas_fixture.h"

#include "frmenviaxmlnfesefaz.h"
#include "frmimprimedanfe.h"

#include "config.h"
#include "kxclientdataset.h"
#include "kxdbgrid.h"
#include "poppler.h"
#include "kovareports.h"
#include "kxfield.h"
#include "relatorio.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using danfetelas::DanfeTelasTest;

TEST_F(DanfeTelasTest, AbertaPelaNotaCaiNaListaComANotaMarcada)
{
    const QDate emissao(2026, 11, 20);
    Autorizada(11, emissao);
    Autorizada(12, emissao);
    int listadas = -1;
    int marcadas = -1;
    KxSetModalRunner([&](QDialog* tela) {
        auto* danfe = qobject_cast<TFrmImprimeDanfe*>(tela);
        EXPECT_NE(danfe, nullptr);
        if (!danfe)
            return 0;
        danfe->show();
        EXPECT_EQ(danfe->Pages->currentWidget(), danfe->TabSheet1);
        EXPECT_EQ(danfe->DataIni->date(), emissao);
        listadas = danfe->Lista()->RecordCount();
        marcadas = danfe->gridNf->SelectedCount();
        return 1;
    });
    ImprimeDanfeNota(12, emissao);
    EXPECT_EQ(listadas, 1);
    EXPECT_EQ(marcadas, 1);
}

TEST_F(DanfeTelasTest, SalvarPdfDoLoteUmArquivoPorNota)
{
    const QDate emissao = QDate::currentDate();
    Autorizada(21, emissao);
    Autorizada(22, emissao, QStringLiteral("1"), QStringLiteral("135260000099999"));
    QTemporaryDir pasta(m_pasta.filePath("pdfs-XXXXXX"));
    m_pastaEscolhida = pasta.path();
    m_respostas = {IDNO};
    TFrmImprimeDanfe tela;
    tela.CreateForm();
    tela.show();
    tela.Navega(2);
    ASSERT_EQ(tela.Lista()->RecordCount(), 2);
    tela.MarcaTodas(true);
    tela.SalvarPdfClick();
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), (QStringList{"NFe004321.pdf", "NFe004322.pdf"}));
    EXPECT_TRUE(Poppler("pdftotext", {pasta.filePath("NFe004322.pdf"), "-"}).contains("NF-E CANCELADA"));
    EXPECT_TRUE(Poppler("pdftotext", {pasta.filePath("NFe004321.pdf"), "-"}).contains("CLIENTE & FILHOS LTDA"));
    EXPECT_EQ(m_perguntas, QStringList{"Deseja abrir a pasta dos arquvios salvos ??"});
    EXPECT_TRUE(m_urls.isEmpty());
    // Nothing ticked: the batch page refuses.
    tela.MarcaTodas(false);
    tela.Navega(2);
    EXPECT_EQ(tela.Pages->currentWidget(), tela.TabSheet1);
    EXPECT_TRUE(m_caixas.contains("Nenhuma Nota foi selecionada, Verifique!"));
}

TEST_F(DanfeTelasTest, EmailComXmlDanfeEventoEDoisBoletosNoServidorLocal)
{
    const QDate emissao = QDate::currentDate();
    const QString chave = Autorizada(31, emissao, QStringLiteral("1"), QStringLiteral("135260000099999"));
    const QString temporaria = m_pasta.filePath("tmp");
    m_banco.Execute({QStringLiteral("Update ConfigGeral Set DiretorioTemporarioPadrao = '%1'").arg(temporaria),
                     "Update FatPreferencia Set AnexarBoletosJuntoDanfe = '1', MsgEmailNFe = Null",
                     "Insert Into FinCRec (Pk_CRec, Fk_Situacao, Fk_OrigemDoc, Fk_OrigemDocId) Values (9101, 1, 215, 31)",
                     "Insert Into FinCRec (Pk_CRec, Fk_Situacao, Fk_OrigemDoc, Fk_OrigemDocId) Values (9102, 1, 215, 31)",
                     "Insert Into FinCRec (Pk_CRec, Fk_Situacao, Fk_OrigemDoc, Fk_OrigemDocId) Values (9103, 3, 215, 31)"});
    Escreve(temporaria + "/Emp1/00433101.pdf", "%PDF-1.4 boleto 1");
    Escreve(temporaria + "/Emp1/00433102.pdf", "%PDF-1.4 boleto 2");
    Escreve(QDir(TRepositorioXmlHandle::PastaXmlNFe()).filePath(chave + "-caneve.xml"),
            "<procEventoNFe>cancelamento</procEventoNFe>");

    TFrmEnviaXmlNfeSefaz tela;
    tela.CreateForm();
    tela.show();
    tela.Navega(2);
    ASSERT_EQ(tela.Lista()->RecordCount(), 1);
    tela.MarcaTodas(true);
    tela.ckTransportadora->setChecked(false);
    tela.Navega(2);

    const QString log = tela.Memo1->toPlainText();
    EXPECT_TRUE(log.contains("E-mail enviado.")) << log.toStdString();
    EXPECT_TRUE(log.endsWith("Processo Finalizado.")) << log.toStdString();
    const auto entregues = m_smtp.Delivered();
    ASSERT_EQ(entregues.size(), 1u) << log.toStdString();
    const QByteArray dados = entregues.front().Data;
    EXPECT_TRUE(entregues.front().Rcpt.contains("<compras@cliente.com.br>"));
    for (const QByteArray& anexo : {QByteArray("000004331.xml"), QByteArray("000004331.pdf"),
                                    (chave + "-caneve.xml").toLatin1(), QByteArray("00433101.pdf"),
                                    QByteArray("00433102.pdf")})
        EXPECT_TRUE(dados.contains(anexo)) << anexo.toStdString();
    EXPECT_FALSE(dados.contains("00433103.pdf"));
    EXPECT_TRUE(dados.contains(QByteArray(m_xmls[31]).toBase64().left(60))) << "the XML goes as stored";

    // The carrier tick is the user's: the next opening keeps it off.
    TFrmEnviaXmlNfeSefaz outra;
    outra.CreateForm();
    EXPECT_FALSE(outra.ckTransportadora->isChecked());
}

TEST_F(DanfeTelasTest, EmailLevaOPdfDoRelatorioAdicionalRegistradoEApagaOArquivo)
{
    // A report built in code for the note's key, under the name the
    // preferences keep.
    QVariant chavePedida;
    TKovaReports::Registra(QStringLiteral("ResumoFat"), [&](TKovaReports& host) {
        chavePedida = host.Variable(QStringLiteral("PK"));
        TKxClientDataSet dados;
        TKxFieldDef linha;
        linha.Name = QStringLiteral("LINHA");
        linha.DataType = ftString;
        linha.Size = 10;
        dados.FieldDefs() = {linha};
        dados.CreateDataSet();
        dados.Append();
        dados.FieldByName(QStringLiteral("LINHA"))->SetAsString(QStringLiteral("X"));
        dados.Post();
        TRelatorio relatorio;
        relatorio.Visao().Dados = &dados;
        TRelatorioPagina* pagina = relatorio.AdicionaPagina(QStringLiteral("Pagina"));
        pagina->AdicionaBanda(TRelatorioBandaTipo::Detalhe, QStringLiteral("Det"), 6)
            ->Texto(QStringLiteral("T"), QRectF(0, 0, 100, 5), QStringLiteral("RESUMO DO FATURAMENTO"));
        return relatorio.Gera();
    });
    const QDate emissao = QDate::currentDate();
    Autorizada(41, emissao);
    const QString temporaria = m_pasta.filePath("tmp41");
    m_banco.Execute({QStringLiteral("Update ConfigGeral Set DiretorioTemporarioPadrao = '%1'").arg(temporaria),
                     "Update FatPreferencia Set RelAdicionalDanfe = 'C:\\Rel\\ResumoFat.KR'"});

    TFrmEnviaXmlNfeSefaz tela;
    tela.CreateForm();
    tela.show();
    tela.Navega(2);
    ASSERT_EQ(tela.Lista()->RecordCount(), 1);
    tela.MarcaTodas(true);
    tela.ckTransportadora->setChecked(false);
    tela.Navega(2);

    const auto entregues = m_smtp.Delivered();
    ASSERT_EQ(entregues.size(), 1u) << tela.Memo1->toPlainText().toStdString();
    const QByteArray dados = entregues.front().Data;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("ResumoFat_0*4341\\.pdf")).match(QString::fromLatin1(dados)).hasMatch())
        << dados.left(3000).toStdString();
    EXPECT_EQ(chavePedida.toLongLong(), 41);
    // Nothing of the mail stays in the temporary folder.
    QStringList restantes;
    QDirIterator it(temporaria, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        restantes << it.next();
    EXPECT_TRUE(restantes.isEmpty()) << restantes.join(QLatin1Char(' ')).toStdString();
}

TEST_F(DanfeTelasTest, PortaDeEmailQueNaoENumeroERecusada)
{
    Autorizada(41, QDate::currentDate());
    m_portaEmail = QStringLiteral("smtp");
    TFrmEnviaXmlNfeSefaz tela;
    tela.CreateForm();
    tela.show();
    tela.Navega(2);
    tela.MarcaTodas(true);
    tela.Navega(2);
    EXPECT_TRUE(tela.Memo1->toPlainText().contains("1 a 65535")) << tela.Memo1->toPlainText().toStdString();
    EXPECT_TRUE(m_smtp.Sessions().empty());
}

}  // namespace
