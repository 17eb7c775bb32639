// The XML repository (by session company and month of emission) and the
// note's copy of its NF-e record's key, receipt and protocols.
#include "nfe.h"
#include "repositorioxmlhandle.h"

#include "erpinfo.h"
#include "fbstatement.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString ChaveMarco = QStringLiteral("35240312345678000195550010000000011000000015");
const QString ChaveAbril = QStringLiteral("35240412345678000195550010000000021000000021");

// The program's data folder moved into a folder of the test, the session on company 7.
class RepositorioXmlTest : public ::testing::Test {
protected:
    RepositorioXmlTest()
        : m_xdgAntigo(qgetenv("XDG_DATA_HOME")), m_empresaAntiga(RunTimeSession()->GetERPInfo()->IdEmpresa)
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_pasta.path()));
        RunTimeSession()->GetERPInfo()->IdEmpresa = 7;
    }
    ~RepositorioXmlTest() override
    {
        if (m_xdgAntigo.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_xdgAntigo);
        RunTimeSession()->GetERPInfo()->IdEmpresa = m_empresaAntiga;
    }

    QString Dados() const { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }

    void Nota(int pk, const QString& chave, const QString& emissao)
    {
        m_banco.Execute({QStringLiteral("Insert Into Nota (PK_PedidoNota, Id_Nfe, dataEmissao) Values (%1, %2, '%3')")
                             .arg(pk)
                             .arg(chave.isEmpty() ? QStringLiteral("null") : "'" + chave + "'", emissao)});
    }

    QTemporaryDir m_pasta{QDir(TKxTestDatabase::WorkDir()).filePath("nfe-repositorio-XXXXXX")};
    QByteArray m_xdgAntigo;
    int m_empresaAntiga;
    TKxTestDatabase m_banco;
};

TEST_F(RepositorioXmlTest, PastasPorEmpresaDaSessaoEMesDeEmissao)
{
    ASSERT_TRUE(Dados().startsWith(m_pasta.path()));
    TRepositorioXmlHandle::SalvaXml(ChaveMarco, QStringLiteral("<nfeProc>março</nfeProc>"), QDate(2024, 3, 31));
    TRepositorioXmlHandle::SalvaXml(ChaveAbril, QStringLiteral("<nfeProc>abril</nfeProc>"), QDate(2024, 4, 1));
    const QDir empresa(Dados() + "/RepositorioXML/Empresa_7");
    EXPECT_EQ(empresa.entryList(QDir::Dirs | QDir::NoDotAndDotDot), (QStringList{"032024", "042024"}));
    EXPECT_TRUE(QFile::exists(empresa.filePath("032024/" + ChaveMarco + "-nfe.xml")));

    // Saved again: only the last text, and no temporary file left beside it.
    TRepositorioXmlHandle::SalvaXml(ChaveMarco, QStringLiteral("<nfeProc>de novo</nfeProc>"), QDate(2024, 3, 2));
    EXPECT_EQ(QDir(empresa.filePath("032024")).entryList(QDir::Files), QStringList{ChaveMarco + "-nfe.xml"});

    // A note of another company is read from the session company's folder.
    Nota(501, ChaveMarco, "2024-03-31");
    Nota(502, ChaveAbril, "2024-04-01");
    EXPECT_EQ(TRepositorioXmlHandle::CarregaXml(501), QStringLiteral("<nfeProc>de novo</nfeProc>"));
    EXPECT_EQ(TRepositorioXmlHandle::CarregaXml(502), QStringLiteral("<nfeProc>abril</nfeProc>"));
}

TEST_F(RepositorioXmlTest, SemArquivoOuSemChaveVemVazio)
{
    Nota(601, ChaveMarco, "2024-03-31");  // never filed
    Nota(602, QString(), "2024-03-31");   // never sent
    EXPECT_TRUE(TRepositorioXmlHandle::CarregaXml(601).isEmpty());
    EXPECT_TRUE(TRepositorioXmlHandle::CarregaXml(602).isEmpty());
    EXPECT_TRUE(TRepositorioXmlHandle::CarregaXml(999).isEmpty());
    EXPECT_FALSE(QDir(Dados() + "/RepositorioXML/Empresa_7/032024").exists());  // reading creates nothing
}

TEST_F(RepositorioXmlTest, ChaveQueNaoEChaveNaoViraCaminho)
{
    for (const QString& chave : {QStringLiteral("../../etc/passwd"), QStringLiteral("3524031234567800019555001000000001100000001"),
                                 QStringLiteral("")}) {
        SCOPED_TRACE(chave.toStdString());
        try {
            TRepositorioXmlHandle::SalvaXml(chave, QStringLiteral("<x/>"), QDate(2024, 3, 1));
            ADD_FAILURE() << "aceitou";
        } catch (const EKxError& erro) {
            EXPECT_TRUE(erro.Message().startsWith("-Chave de acesso inválida"));
        }
    }
}

TEST_F(RepositorioXmlTest, CancelamentoCopiadoDaPastaXmlQuandoExiste)
{
    TNfe nfe;
    nfe.LoadByPk(700);
    nfe.Append();
    nfe.SetFieldAsInteger(TNfe::Pk_pedidonota, 700);
    nfe.SetFieldAsString(TNfe::Id_nfe, ChaveMarco);
    nfe.Post();

    const QString destino = Dados() + "/RepositorioXML/Empresa_7/032024/" + ChaveMarco + "-caneve.xml";
    TRepositorioXmlHandle::CopiaCancelamento(nfe, QDate(2024, 3, 5));  // no event yet: nothing, no error
    EXPECT_FALSE(QFile::exists(destino));

    QDir().mkpath(TRepositorioXmlHandle::PastaXmlNFe());
    QFile evento(QDir(TRepositorioXmlHandle::PastaXmlNFe()).filePath(ChaveMarco + "-caneve.xml"));
    ASSERT_TRUE(evento.open(QIODevice::WriteOnly));
    evento.write("<procEventoNFe>cancelada</procEventoNFe>");
    evento.close();
    TRepositorioXmlHandle::CopiaCancelamento(nfe, QDate(2024, 3, 5));
    QFile copiado(destino);
    ASSERT_TRUE(copiado.open(QIODevice::ReadOnly));
    EXPECT_EQ(copiado.readAll(), "<procEventoNFe>cancelada</procEventoNFe>");
}

TEST(NfeCopiaParaNota, ChaveReciboEProtocolosSeguemORegistro)
{
    TKxTestDatabase banco;
    banco.Execute({QStringLiteral("Insert Into Nota (PK_PedidoNota) Values (801)")});
    const auto colunas = [] {
        QStringList valores;
        GetDefaultConnection()->RunInTransaction(
            [&](TFbTransaction& t) {
                TFbStatement consulta(GetDefaultConnection()->Database(), t);
                consulta.Prepare(QStringLiteral("Select Id_Nfe, NumeroRecibo, NumProtocoloRec, ProtocoloCancelamento "
                                                "From Nota Where PK_PedidoNota = 801"));
                consulta.Execute();
                if (consulta.Fetch())
                    for (int i = 0; i < 4; ++i)
                        valores << consulta.Value(i).toString();
            },
            true);
        return valores.join('|');
    };
    const auto grava = [](TNfe& nfe) {
        TKxTransacao transacao;
        nfe.ApplyUpdates(0);
        transacao.Commit();
    };
    TNfe nfe;
    nfe.LoadByPk(801);
    nfe.Append();
    nfe.SetFieldAsInteger(TNfe::Pk_pedidonota, 801);
    nfe.SetFieldAsString(TNfe::Id_nfe, ChaveMarco);
    nfe.SetFieldAsString(TNfe::Numerorecibo, "351000012345678");
    nfe.Post();
    grava(nfe);
    EXPECT_EQ(colunas(), ChaveMarco + "|351000012345678||");

    TNfe lida;
    lida.LoadByPk(801);
    lida.Edit();
    lida.SetFieldAsString(TNfe::Numprotocolorec, "135240000012345");
    lida.SetFieldAsString(TNfe::Protocolocancelamento, "135240000099999");
    lida.Post();
    grava(lida);
    EXPECT_EQ(colunas(), ChaveMarco + "|351000012345678|135240000012345|135240000099999");
}

} // namespace
