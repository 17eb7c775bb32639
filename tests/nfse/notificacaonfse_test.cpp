// Telling clients of their service note: the notes each kind lists under
// each filter, and the e-mail of one note (subject, exact body, the PDF made
// and removed, the clients and documents that cannot be mailed).
#include "nfse_fixture.h"

#include "consultawssettings.h"
#include "dmimpressaofiscalprint.h"
#include "empresa.h"
#include "kovareports.h"
#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "nfeeletronicahandle.h"
#include "nfseemail.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using nfseteste::TNotaTeste;

// May 2014: notes with an NFS-e (101 without e-mail, 102, 103 in status 3,
// 109 on the period's last day), notes without one (104 sent and not read
// back, 105 never sent, 108 with a blank number on the first day), a
// cancelled note and one of June.
class NotificacaoNFSe : public nfseteste::NfseTest {
protected:
    NotificacaoNFSe()
    {
        const auto nota = [this](int pk, const char* numero, int cliente, int status, const char* data) {
            InsereNota(TNotaTeste{pk, numero, "A", cliente, status, 0, data, 1, {{pk * 10, "SRV1", 1, 150.5, "Consultoria"}}});
        };
        nota(1, "000101", 101, 2, "2014-05-20");
        nota(2, "000102", 100, 2, "2014-05-20");
        nota(3, "000103", 102, 3, "2014-05-21");
        nota(4, "000104", 102, 2, "2014-05-22");
        nota(5, "000105", 100, 2, "2014-05-22");
        nota(6, "000106", 100, 4, "2014-05-22");
        nota(7, "000107", 100, 2, "2014-06-10");
        nota(8, "000108", 101, 3, "2014-05-01");
        nota(9, "000109", 102, 2, "2014-05-31");
        m_banco.Execute({
            "Insert Into NotaEletronica (Pk_NotaEletronica, Fk_PedidoNota, NumeroNfe, CodVerificacao) Values (91, 1, '201401', 'C1')",
            "Insert Into NotaEletronica (Pk_NotaEletronica, Fk_PedidoNota, NumeroNfe, CodVerificacao) Values (92, 2, '201402', 'X9/Y8&Z7')",
            "Insert Into NotaEletronica (Pk_NotaEletronica, Fk_PedidoNota, NumeroNfe, CodVerificacao) Values (93, 3, '201403', 'C3')",
            "Insert Into NotaEletronica (Pk_NotaEletronica, Fk_PedidoNota, ProtocoloLote) Values (94, 4, 'PRT')",
            "Insert Into NotaEletronica (Pk_NotaEletronica, Fk_PedidoNota, NumeroNfe, CodVerificacao) Values (96, 6, '201406', 'C6')",
            "Insert Into NotaEletronica (Pk_NotaEletronica, Fk_PedidoNota, NumeroNfe, CodVerificacao) Values (97, 7, '201407', 'C7')",
            "Insert Into NotaEletronica (Pk_NotaEletronica, Fk_PedidoNota, NumeroNfe) Values (98, 8, '')",
            "Insert Into NotaEletronica (Pk_NotaEletronica, Fk_PedidoNota, NumeroNfe, CodVerificacao) Values (99, 9, '201409', 'C9')",
        });
    }

    QStringList Lista(int tipo, int cliente, const QString& rps, const QString& nfse)
    {
        const std::unique_ptr<TKxDataSet> d = TNFEEletronicaHandle::ConsultaNotificacao(
            cliente, tipo, rps, nfse, QDate(2014, 5, 1), QDate(2014, 5, 31));
        QStringList linhas;
        for (d->First(); !d->Eof(); d->Next())
            linhas << d->FieldByName(QStringLiteral("RPS"))->AsString().trimmed() + QLatin1Char('/')
                          + d->FieldByName(QStringLiteral("Nº NFE"))->AsString().trimmed();
        return linhas;
    }
};

TEST_F(NotificacaoNFSe, NotasDeCadaTipoECadaFiltro)
{
    const int nfse = TNFEEletronicaHandle::NotificacaoNFSe, rps = TNFEEletronicaHandle::NotificacaoRPS;
    const struct {
        int tipo;
        int cliente;
        const char* rps;
        const char* nfse;
        QStringList esperadas;
    } casos[] = {
        {nfse, 0, "", "", {"000101/201401", "000102/201402", "000103/201403", "000109/201409"}},
        {nfse, 102, "", "", {"000103/201403", "000109/201409"}},
        {nfse, 0, "", " 201402 ", {"000102/201402"}},
        {nfse, 0, "103", "", {"000103/201403"}},
        {nfse, 0, "000103", "201402", {}},
        {rps, 0, "", "", {"000104/000104", "000105/000105", "000108/000108"}},
        {rps, 100, "", "", {"000105/000105"}},
        {rps, 0, "104", "", {"000104/000104"}},
        // The RPS kind has no NFS-e number to filter by.
        {rps, 0, "", "201402", {"000104/000104", "000105/000105", "000108/000108"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(QStringLiteral("tipo %1 cliente %2 rps '%3' nfse '%4'")
                         .arg(c.tipo)
                         .arg(c.cliente)
                         .arg(QLatin1String(c.rps), QLatin1String(c.nfse))
                         .toStdString());
        EXPECT_EQ(Lista(c.tipo, c.cliente, QString::fromLatin1(c.rps), QString::fromLatin1(c.nfse)), c.esperadas);
    }

    // The columns the screen and the sending read.
    const std::unique_ptr<TKxDataSet> d = TNFEEletronicaHandle::ConsultaNotificacao(
        100, nfse, QString(), QString(), QDate(2014, 5, 1), QDate(2014, 5, 31));
    ASSERT_EQ(d->RecordCount(), 1);
    EXPECT_EQ(d->FieldByName(QStringLiteral("PK_PEDIDONOTA"))->AsInteger(), 2);
    EXPECT_EQ(d->FieldByName(QStringLiteral("Cliente"))->AsString().trimmed(), "Ação Consultores Ltda");
    EXPECT_EQ(d->FieldByName(QStringLiteral("EMAIL"))->AsString().trimmed(), "contato@acao.com.br");
    EXPECT_EQ(d->FieldByName(QStringLiteral("CCM"))->AsString().trimmed(), "1.111.111-1");
    EXPECT_EQ(d->FieldByName(QStringLiteral("CODVERIFICACAO"))->AsString().trimmed(), "X9/Y8&Z7");
}

// The sending of one note, with the mail sender and the RPS print replaced
// by recorders: what would leave, and the PDF as it was when it left.
class EnvioNotificacao : public NotificacaoNFSe {
protected:
    EnvioNotificacao()
    {
        m_fonte = TConsultaWsSettings::Source;
        TConsultaWsSettings::Source = [this](const QString& chave) { return m_consultas.value(chave); };
        m_consultas.insert(TConsultaWsSettings::ChavePortalNFSe, QStringLiteral("https://portal.teste/"));
        m_remetente = TNFSeEmail::Remetente;
        TNFSeEmail::Remetente = [this](const TNFSeEmail::TMensagem& m) {
            if (m_falha)
                throw EKxError(QStringLiteral("-Falha no servidor (5)."));
            m_enviadas << m;
            QProcess p;
            p.start(QStringLiteral("pdftotext"), {m.Anexo, QStringLiteral("-")});
            p.waitForFinished(30000);
            m_anexos << QString::fromUtf8(p.readAllStandardOutput());
        };
        m_carrega = TDMImpressaoFiscalPrint::CarregaNota;
        TDMImpressaoFiscalPrint::CarregaNota = [this](TDMImpressaoFiscalPrint& modulo, const QVariant& nota) {
            m_impressas << nota.toInt();
            if (m_semDados)
                return;
            Carrega(modulo, nota.toInt());
        };
        RegistraRelatoriosImpressao();
        m_banco.Execute({QStringLiteral("Update ConfigGeral Set DiretorioTemporarioPadrao = '%1'").arg(m_pasta.path())});
        TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
        m_nomeEmpresa = empresa->GetFieldAsString(TEmpresa::NomeEmpresa);
        m_cnpj = empresa->GetFieldAsString(TEmpresa::CNPJ);
    }
    ~EnvioNotificacao() override
    {
        TConsultaWsSettings::Source = m_fonte;
        TNFSeEmail::Remetente = m_remetente;
        TDMImpressaoFiscalPrint::CarregaNota = m_carrega;
    }

    // The note's print data as the layout print would hand them over.
    void Carrega(TDMImpressaoFiscalPrint& modulo, int nota)
    {
        const auto def = [](const char* nome, TFieldType tipo, int tamanho = 0, int precisao = 0) {
            TKxFieldDef d;
            d.Name = QString::fromLatin1(nome);
            d.DataType = tipo;
            d.Size = tamanho;
            d.Precision = precisao;
            return d;
        };
        m_dados = std::make_unique<TKxClientDataSet>();
        m_dados->FieldDefs() = {def("numero", ftString, 20), def("nome_cliente", ftString, 60)};
        m_dados->CreateDataSet();
        m_dados->Append();
        m_dados->FieldByName(QStringLiteral("numero"))->SetAsString(QStringLiteral("RPS-%1").arg(nota));
        m_dados->FieldByName(QStringLiteral("nome_cliente"))->SetAsString(QStringLiteral("CLIENTE DA NOTA %1").arg(nota));
        m_dados->Post();
        m_itens = std::make_unique<TKxClientDataSet>();
        m_itens->FieldDefs() = {def("descricao", ftString, 100), def("quantidade", ftBCD, 4, 18),
                                def("valor_unitario", ftBCD, 4, 18), def("valor_total_bruto", ftBCD, 2, 18),
                                def("valor_total_liquido", ftBCD, 2, 18)};
        m_itens->CreateDataSet();
        m_itens->Append();
        m_itens->FieldByName(QStringLiteral("descricao"))->SetAsString(QStringLiteral("CONSULTORIA MENSAL"));
        for (const char* campo : {"quantidade", "valor_unitario", "valor_total_bruto", "valor_total_liquido"})
            m_itens->FieldByName(QString::fromLatin1(campo))->SetAsString(QStringLiteral("1"));
        m_itens->Post();
        modulo.CarregaDados(m_dados.get(), QStringLiteral("Dados da Nota"));
        modulo.CarregaDados(m_itens.get(), QStringLiteral("ITENS_SERVICOS"));
    }

    QStringList ArquivosNaPasta() const { return QDir(m_pasta.path()).entryList(QDir::Files); }

    void LayoutRPS(const QString& nome)
    {
        m_banco.Execute({QStringLiteral("Update FatPreferencia Set LayoutRPS = '%1'").arg(nome)});
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
    }

    QTemporaryDir m_pasta;
    QHash<QString, QString> m_consultas;
    bool m_falha = false;
    bool m_semDados = false;
    QList<TNFSeEmail::TMensagem> m_enviadas;
    QStringList m_anexos;
    QList<int> m_impressas;
    QString m_nomeEmpresa, m_cnpj;
    std::unique_ptr<TKxClientDataSet> m_dados, m_itens;
    std::function<QString(const QString&)> m_fonte;
    std::function<void(const TNFSeEmail::TMensagem&)> m_remetente;
    std::function<void(TDMImpressaoFiscalPrint&, const QVariant&)> m_carrega;
};

// The NFS-e: the link on the company's registration (not the client's), its
// markers replaced and escaped, the note's RPS print attached, the copy.
TEST_F(EnvioNotificacao, NFSeComLinkEImpressaoDoRps)
{
    m_banco.Execute({"Update ConfigGeral Set LinkNFEletronica = 'https://nfse.teste/p?ccm=@CCM&nf=@NF&cod=@COD'"});
    const QString log = TNFEEletronicaHandle::EnviaEmailNotificacao(
        2, TNFEEletronicaHandle::NotificacaoNFSe, true, QStringLiteral("201402"), QStringLiteral("X9/Y8&Z7"),
        QStringLiteral("1.111.111-1"));
    EXPECT_EQ(log, "E-mail enviado com sucesso para: Ação Consultores Ltda");
    ASSERT_EQ(m_enviadas.size(), 1);
    const TNFSeEmail::TMensagem& m = m_enviadas.front();
    EXPECT_EQ(m.Para, "contato@acao.com.br");
    EXPECT_EQ(m.Assunto, "Nota Fiscal Eletrônica (NFS-e)");
    EXPECT_TRUE(m.CopiaUsuario);
    EXPECT_TRUE(m.Formatada);
    EXPECT_EQ(m.Anexo, QDir(m_pasta.path()).filePath("201402.pdf"));
    const QStringList esperado{
        "Caro Cliente;",
        "",
        "Esta mensagem refere-se à Nota Fiscal Eletrônica de Serviços No.201402",
        "emitida pelo prestador de serviços: ",
        "",
        "Razão Social: " + m_nomeEmpresa,
        "CNPJ: " + m_cnpj,
        "Valor: R$ 150,5",
        "",
        "Para visualizá-la acesse o link a seguir: ",
        "https://nfse.teste/p?ccm=1.234.567-8&nf=201402&cod=X9%2FY8%26Z7",
        "",
        "Se, por motivos de segurança, optar por não acessar o endereço acima, acesse",
        "diretamente o portal da Prefeitura Municipal de São Paulo através do",
        "endereço:",
        "https://portal.teste/",
        "",
        "Verifique a autenticidade desta NF-e informando os dados a seguir:",
        "CNPJ do Prestador: " + m_cnpj,
        "Número da Nota Fiscal Eletrônica (NF-e): 201402",
        "Código de Verificação: X9/Y8&Z7",
        "",
        "Anexo do RPS, apenas para vizualização e conferencia.",
        "",
        "Cordialmente,",
        "Departamento Financeiro"};
    EXPECT_EQ(m.Corpo, esperado.join("\r\n"));
    EXPECT_EQ(m_impressas, QList<int>{2});
    EXPECT_TRUE(m_anexos.front().contains("CONSULTORIA MENSAL")) << m_anexos.front().toStdString();
    EXPECT_TRUE(ArquivosNaPasta().isEmpty()) << ArquivosNaPasta().join(',').toStdString();

    // A company without its registration: no link paragraph, the portal and
    // the verification data stay.
    m_banco.Execute({"Update AllEmpresas Set Ccm = Null Where Pk_Empresas = 1"});
    RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
    TNFEEletronicaHandle::EnviaEmailNotificacao(3, TNFEEletronicaHandle::NotificacaoNFSe, false,
                                                QStringLiteral("201403"), QStringLiteral("C3"), QString());
    ASSERT_EQ(m_enviadas.size(), 2);
    const QString corpo = m_enviadas.back().Corpo;
    EXPECT_FALSE(corpo.contains("https://nfse.teste")) << corpo.toStdString();
    EXPECT_FALSE(corpo.contains("Se, por motivos de segurança"));
    EXPECT_TRUE(corpo.contains("a seguir: \r\nhttps://portal.teste/\r\n\r\nVerifique"));
    EXPECT_TRUE(corpo.contains("\r\nCódigo de Verificação: C3\r\n"));
    EXPECT_FALSE(m_enviadas.back().CopiaUsuario);
}

// The RPS: the registered RPS print when LayoutRPS is blank, found by its
// base name when set, attached as Doc_ + number; subject and body exact.
TEST_F(EnvioNotificacao, RpsPeloRelatorioDoLayout)
{
    const QStringList corpo{"Caro Cliente;",
                            "",
                            "Esta mensagem refere-se ao documento No.000105",
                            "emitido pelo prestador de serviços: ",
                            "",
                            "Razão Social: " + m_nomeEmpresa,
                            "CNPJ: " + m_cnpj,
                            "Valor: R$ 150,5",
                            "",
                            "Cordialmente,",
                            "Departamento Financeiro"};
    for (const QString& layout : {QString(), QStringLiteral("C:\\Relatorios\\rps.sr")}) {
        SCOPED_TRACE(layout.toStdString());
        LayoutRPS(layout);
        m_enviadas.clear();
        m_anexos.clear();
        EXPECT_EQ(TNFEEletronicaHandle::EnviaEmailNotificacao(5, TNFEEletronicaHandle::NotificacaoRPS, false,
                                                              QStringLiteral("000105"), QString(), QString()),
                  "E-mail enviado com sucesso para: Ação Consultores Ltda");
        ASSERT_EQ(m_enviadas.size(), 1);
        const TNFSeEmail::TMensagem& m = m_enviadas.front();
        EXPECT_EQ(m.Assunto, "Doc. 000105 - " + m_nomeEmpresa);
        EXPECT_EQ(m.Corpo, corpo.join("\r\n"));
        EXPECT_EQ(m.Anexo, QDir(m_pasta.path()).filePath("Doc_000105.pdf"));
        EXPECT_TRUE(m_anexos.front().contains("CONSULTORIA MENSAL")) << m_anexos.front().toStdString();
        EXPECT_TRUE(ArquivosNaPasta().isEmpty());
    }
    EXPECT_EQ(m_impressas, (QList<int>{5, 5}));
}

// What cannot be mailed is logged and skipped: a client without e-mail, a
// report no installation has, a print without data. A mail failure raises.
// No PDF stays behind in any case.
TEST_F(EnvioNotificacao, NaoEnviadosEFalhas)
{
    EXPECT_EQ(TNFEEletronicaHandle::EnviaEmailNotificacao(1, TNFEEletronicaHandle::NotificacaoNFSe, false,
                                                          QStringLiteral("201401"), QStringLiteral("C1"), QString()),
              "Não Enviado: Endereço de e-mail não definido para: José da Silva");
    EXPECT_TRUE(m_impressas.isEmpty()) << "nothing is printed for a client without e-mail";

    LayoutRPS(QStringLiteral("C:\\Rel\\Inexistente.sr"));
    const QString semRelatorio = TNFEEletronicaHandle::EnviaEmailNotificacao(
        5, TNFEEletronicaHandle::NotificacaoRPS, false, QStringLiteral("000105"), QString(), QString());
    EXPECT_TRUE(semRelatorio.startsWith("Não Enviado: PDF do documento 000105 não gerado para: Ação Consultores Ltda ("))
        << semRelatorio.toStdString();
    EXPECT_TRUE(semRelatorio.contains("Inexistente")) << semRelatorio.toStdString();

    m_semDados = true;
    const QString semDados = TNFEEletronicaHandle::EnviaEmailNotificacao(
        2, TNFEEletronicaHandle::NotificacaoNFSe, false, QStringLiteral("201402"), QStringLiteral("C2"), QString());
    EXPECT_TRUE(semDados.startsWith("Não Enviado: PDF do documento 201402 não gerado para: Ação Consultores Ltda"))
        << semDados.toStdString();
    EXPECT_TRUE(m_enviadas.isEmpty());

    m_semDados = false;
    m_falha = true;
    EXPECT_THROW(TNFEEletronicaHandle::EnviaEmailNotificacao(2, TNFEEletronicaHandle::NotificacaoNFSe, false,
                                                             QStringLiteral("201402"), QStringLiteral("C2"), QString()),
                 EKxError);
    // A number that would leave the folder stays in it.
    m_falha = false;
    TNFEEletronicaHandle::EnviaEmailNotificacao(2, TNFEEletronicaHandle::NotificacaoNFSe, false,
                                                QStringLiteral("../../201402"), QStringLiteral("C2"), QString());
    ASSERT_EQ(m_enviadas.size(), 1);
    EXPECT_EQ(m_enviadas.front().Anexo, QDir(m_pasta.path()).filePath("201402.pdf"));
    EXPECT_TRUE(ArquivosNaPasta().isEmpty()) << ArquivosNaPasta().join(',').toStdString();
}

} // namespace
