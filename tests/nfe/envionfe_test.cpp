// The sending and return runs against the loopback authority: what is stored
// for each outcome, and that a lost answer loses nothing.
#include "nfeservidor_fixture.h"

#include "empresa.h"
#include "envionfehandle.h"
#include "session.h"
#include "erpinfo.h"
#include "faturamentonfe.h"
#include "fbstatement.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "repositorioxmlhandle.h"
#include "retornonfehandle.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QVariant>

#include <gtest/gtest.h>

namespace {

using nfeteste::ProtNFe;
using nfeteste::Ret;
using nfeteste::RetConsReci;

// Billing implementation installed through TFaturamentoNfe::Instala for each test. It records
// denied notes passed on for cancellation and commission requests, so the tests can assert them.
// When FalhaComissao is not empty, GeraComissoesNota throws EKxError with that text.
class TFaturamentoTeste final : public TFaturamentoNfe {
public:
    QString FaturaNota(qint64) override { return {}; }
    QString ValidaNotaEntrada(qint64, const std::function<void(const QString&)>&) override { return {}; }
    void CancelaNotaDenegada(qint64 pkNota, const QString& motivo) override { Canceladas.append({pkNota, motivo}); }
    void GeraComissoesNota(qint64 pkNota) override
    {
        // The call is recorded before the throw, so a failed generation still appears in
        // Comissionadas.
        Comissionadas.append(pkNota);
        if (!FalhaComissao.isEmpty())
            throw EKxError(FalhaComissao);
    }
    QList<QPair<qint64, QString>> Canceladas;
    QList<qint64> Comissionadas;
    QString FalhaComissao;
};

// Builds a retEnviNFe answer with the given cStat and xMotivo. A null nRec leaves out the infRec
// block, which is how EnvioSemReciboFalhaERegistraOMotivo models a batch refused without a
// receipt.
QByteArray RetEnvi(const char* cStat, const char* xMotivo, const char* nRec)
{
    return Ret("retEnviNFe", QByteArray("<tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>") + cStat
                                 + "</cStat><xMotivo>" + xMotivo + "</xMotivo><cUF>35</cUF>"
                                 + "<dhRecbto>2026-12-15T10:00:00-03:00</dhRecbto>"
                                 + (nRec ? QByteArray("<infRec><nRec>") + nRec + "</nRec><tMed>1</tMed></infRec>"
                                         : QByteArray()));
}

class EnvioNfeTest : public nfeteste::NfeServidorTest {
protected:
    EnvioNfeTest()
        : m_xdgAntigo(qgetenv("XDG_DATA_HOME")), m_empresaAntiga(RunTimeSession()->GetERPInfo()->IdEmpresa)
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_pasta.filePath("dados")));
        RunTimeSession()->GetERPInfo()->IdEmpresa = 1;
        // m_faturamento is installed by address. The destructor uninstalls it with nullptr first,
        // so no installed pointer outlives the member.
        TFaturamentoNfe::Instala(&m_faturamento);
        m_banco.Execute({"Insert Into AllCliFor (Pk_CliFor, Nome) Values (1, 'CLIENTE')"});
        // Faturamento '1' marks this address as the billing one.
        // SemEnderecoDeFaturamentoOEnvioPara sets it to '0' so that sending stops.
        m_banco.Execute({"Insert Into AllEndCliFor (Pk_EndCliFor, Fk_CliFor, Faturamento) Values (1, 1, '1')"});
        RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
        // Notes 10, 11 and 12 are the only ones created, so a test may use at most three distinct
        // pks.
        for (int pk : {10, 11, 12})
            m_banco.Execute({QStringLiteral("Insert Into Nota (PK_PedidoNota, dataEmissao) Values (%1, '2026-12-14')")
                                 .arg(pk)});
    }
    ~EnvioNfeTest() override
    {
        TFaturamentoNfe::Instala(nullptr);
        if (m_xdgAntigo.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_xdgAntigo);
        RunTimeSession()->GetERPInfo()->IdEmpresa = m_empresaAntiga;
    }

    // Note pk is built with number 4300 + pk.
    static QByteArray NotaXml(qint64 pk)
    {
        TNfeDocumento doc;
        // Note pk gets number 4300 + pk, so pk 10 is note 4310.
        nfeteste::NotaRegular(doc, QString::number(4300 + pk));
        return doc.GravaNota();
    }
    static TNotaEnvioNfe Linha(qint64 pk)
    {
        // The number string is "00" followed by 4300 + pk, for example "004310", which is the form
        // the send messages and Resumo lines show.
        return TNotaEnvioNfe{pk, 1, QStringLiteral("4"), QStringLiteral("00%1").arg(4300 + pk)};
    }

    TEnvioNfeHandle::TResultado Envia(TNfeWebService& servico, const QList<qint64>& pks)
    {
        // A new handle is built on every call. Anything a later run relies on, such as the signed
        // XML after a lost answer, must therefore come from the database and not from the handle.
        TEnvioNfeHandle envio(servico, nfeteste::A1());
        envio.Log = [this](const QString& linha) { m_log << linha; };
        // Every build is counted across calls. When m_montaNota is set it replaces the normal XML,
        // which is how tests supply notes that do not build or are invalid.
        envio.Monta = [this](qint64 pk) {
            ++m_montagens;
            return m_montaNota ? m_montaNota(pk) : NotaXml(pk);
        };
        QList<TNotaEnvioNfe> linhas;
        for (qint64 pk : pks)
            linhas << Linha(pk);
        return envio.EnviaNotas(linhas);
    }
    TRetornoNfeHandle::TResultado Retorno(TNfeWebService& servico, const QList<qint64>& pks)
    {
        TRetornoNfeHandle retorno(servico);
        retorno.Log = [this](const QString& linha) { m_log << linha; };
        QList<TNotaRetornoNfe> linhas;
        for (qint64 pk : pks)
            linhas << TNotaRetornoNfe{pk, QString::number(4300 + pk)};
        return retorno.VerificaRetorno(linhas);
    }

    // A column of NFE (n = "NFE") or NOTA of a note.
    QString Coluna(const char* tabela, const char* coluna, qint64 pk)
    {
        QString valor;
        m_banco.Connection()->RunInTransaction(
            [&](TFbTransaction& t) {
                TFbStatement consulta(m_banco.Connection()->Database(), t);
                // The key column is written "Pk_pedidonota" for NFE and "PK_PedidoNota" for any
                // other table.
                consulta.Prepare(QStringLiteral("Select %1 From %2 Where %3 = ?")
                                     .arg(QLatin1String(coluna), QLatin1String(tabela),
                                          QLatin1String(QByteArray(tabela) == "NFE" ? "Pk_pedidonota"
                                                                                     : "PK_PedidoNota")));
                consulta.SetParam(0, pk);
                consulta.Execute();
                // When there is no row the result is "<sem linha>", which keeps it distinct from a
                // row whose column is empty.
                valor = consulta.Fetch() ? consulta.Value(0).toString() : QStringLiteral("<sem linha>");
            },
            true);
        return valor;
    }

    TKxTestDatabase m_banco;
    QByteArray m_xdgAntigo;
    int m_empresaAntiga;
    TFaturamentoTeste m_faturamento;
    QStringList m_log;
    int m_montagens = 0;
    std::function<QByteArray(qint64)> m_montaNota;
};

TEST_F(EnvioNfeTest, AutorizadaGuardaProtocoloNfeProcENota)
{
    // cStat 103 with a receipt number is the batch-received answer. Every test that expects a
    // receipt sets it before sending.
    m_servidor.Responde("nfeAutorizacaoLote", RetEnvi("103", "Lote recebido com sucesso", "351000012345678"));
    TNfeWebService servico = Servico();
    const auto envio = Envia(servico, {10});
    EXPECT_TRUE(envio.Enviou);
    EXPECT_FALSE(envio.Falhou);
    EXPECT_EQ(envio.UltimaNota, 10);
    const QString chave = Coluna("NFE", "Id_nfe", 10);
    ASSERT_EQ(chave.size(), 44);
    EXPECT_EQ(Coluna("NFE", "Numerorecibo", 10), "351000012345678");
    EXPECT_EQ(Coluna("NFE", "Contingencia", 10), "0");
    // The batch id comes from the note number: "004310" loses its first digit and becomes "04310",
    // as in LoteDaNota.
    EXPECT_TRUE(m_servidor.UltimoPedido("nfeAutorizacaoLote").contains("<idLote>04310</idLote>"));

    m_servidor.Responde("nfeRetAutorizacaoLote",
                        RetConsReci(ProtNFe(chave, "100", "Autorizado o uso da NF-e", "135260000012345")));
    const auto retorno = Retorno(servico, {10});
    EXPECT_EQ(retorno.Autorizadas, QList<qint64>{10});
    EXPECT_EQ(Coluna("NFE", "Numprotocolorec", 10), "135260000012345");
    // The stored text joins the batch reason and the note's own xMotivo with " , ".
    EXPECT_EQ(Coluna("NFE", "Textoretorno", 10), "Lote processado , Autorizado o uso da NF-e");
    EXPECT_TRUE(Coluna("NFE", "Xmlnfe", 10).contains("<nfeProc"));
    // Copied to the note by the trigger.
    EXPECT_EQ(Coluna("NOTA", "Id_Nfe", 10), chave);
    EXPECT_EQ(Coluna("NOTA", "NumProtocoloRec", 10), "135260000012345");
    EXPECT_EQ(Coluna("NOTA", "NumeroRecibo", 10), "351000012345678");
    // The repository returns the note's XML with its protocol only after authorisation. The
    // rejected and denied cases expect it to be empty.
    EXPECT_TRUE(TRepositorioXmlHandle::CarregaXml(10).contains("<protNFe"));
    EXPECT_TRUE(m_faturamento.Canceladas.isEmpty());
}

TEST_F(EnvioNfeTest, RejeitadaEDenegada)
{
    struct TCaso {
        const char* nome;
        const char* cStat;
        const char* xMotivo;
        const char* nProt;
        bool denegada;
    };
    const TCaso casos[] = {
        {"rejeitada", "539", "Rejeicao: Duplicidade de NF-e com diferenca na Chave de Acesso", nullptr, false},
        {"denegada", "302", "Uso Denegado: Irregularidade fiscal do destinatario", "135260000099999", true},
    };
    TNfeWebService servico = Servico();
    m_servidor.Responde("nfeAutorizacaoLote", RetEnvi("103", "Lote recebido com sucesso", "351000012345678"));
    // Each case takes a new pk (10, then 11), because the earlier note already has a key and a
    // receipt from its send.
    qint64 pk = 10;
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        m_faturamento.Canceladas.clear();
        ASSERT_TRUE(Envia(servico, {pk}).Enviou);
        const QString chave = Coluna("NFE", "Id_nfe", pk);
        m_servidor.Responde("nfeRetAutorizacaoLote", RetConsReci(ProtNFe(chave, caso.cStat, caso.xMotivo, caso.nProt)));
        const auto retorno = Retorno(servico, {pk});
        EXPECT_TRUE(retorno.Autorizadas.isEmpty());
        EXPECT_EQ(Coluna("NFE", "Textoretorno", pk), QStringLiteral("Lote processado , ") + caso.xMotivo);
        EXPECT_TRUE(TRepositorioXmlHandle::CarregaXml(pk).isEmpty());
        // A denied note stores its protocol and is handed to billing for cancellation with the
        // reason. A rejected note stores no protocol and is not handed to billing.
        if (caso.denegada) {
            EXPECT_EQ(retorno.Denegadas, QList<qint64>{pk});
            EXPECT_EQ(Coluna("NFE", "Numprotocolorec", pk), caso.nProt);
            ASSERT_EQ(m_faturamento.Canceladas.size(), 1);
            EXPECT_EQ(m_faturamento.Canceladas.first().first, pk);
            EXPECT_TRUE(m_faturamento.Canceladas.first().second.contains("Uso Denegado"));
        } else {
            EXPECT_EQ(retorno.Rejeitadas, QList<qint64>{pk});
            EXPECT_EQ(Coluna("NFE", "Numprotocolorec", pk), "");
            EXPECT_TRUE(m_faturamento.Canceladas.isEmpty());
        }
        ++pk;
    }
}

TEST_F(EnvioNfeTest, RespostaPerdidaGuardaOXmlAssinadoENaoAssinaDeNovo)
{
    // The server drops the connection after taking the request, so the send throws while Pedidos
    // already shows one request.
    m_servidor.DerrubaConexao("nfeAutorizacaoLote");
    TNfeWebService servico = Servico();
    EXPECT_ANY_THROW(Envia(servico, {10}));
    // The thrown error must leave no transaction open, and the key and the signed XML must already
    // be stored for the next run.
    EXPECT_FALSE(GetDefaultConnection()->InTransaction());
    EXPECT_EQ(m_servidor.Pedidos("nfeAutorizacaoLote"), 1);
    const QString chave = Coluna("NFE", "Id_nfe", 10);
    const QString assinada = Coluna("NFE", "Xmlnfe", 10);
    ASSERT_EQ(chave.size(), 44);
    ASSERT_TRUE(assinada.contains("<SignatureValue>"));
    EXPECT_EQ(m_montagens, 1);

    // On the resend the stored signed XML is reused: no new build (m_montagens stays 1), the
    // column is unchanged, and the request carries the same SignatureValue text.
    m_servidor.DerrubaConexao("nfeAutorizacaoLote", false);
    m_servidor.Responde("nfeAutorizacaoLote", RetEnvi("103", "Lote recebido com sucesso", "351000012345678"));
    const auto envio = Envia(servico, {10});
    EXPECT_TRUE(envio.Enviou);
    EXPECT_EQ(m_montagens, 1);
    EXPECT_EQ(Coluna("NFE", "Xmlnfe", 10), assinada);
    const QString valor = assinada.section("<SignatureValue>", 1).section("</SignatureValue>", 0, 0);
    EXPECT_TRUE(m_servidor.UltimoPedido("nfeAutorizacaoLote").contains(valor.toUtf8()));

    // Found authorised by its key later: stored without being sent again.
    m_banco.Execute({"Update NFE Set Numerorecibo = Null Where Pk_pedidonota = 10"});
    m_servidor.Responde("nfeConsultaNF",
                        Ret("retConsSitNFe", "<tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>100</cStat>"
                                             "<xMotivo>Autorizado o uso da NF-e</xMotivo><cUF>35</cUF>"
                                             "<dhRecbto>2026-12-15T11:00:00-03:00</dhRecbto><chNFe>"
                                             + chave.toLatin1() + "</chNFe>"
                                             + ProtNFe(chave, "100", "Autorizado o uso da NF-e", "135260000012345")));
    m_log.clear();
    const auto terceira = Envia(servico, {10});
    EXPECT_FALSE(terceira.Enviou);
    EXPECT_EQ(m_servidor.Pedidos("nfeAutorizacaoLote"), 2);
    EXPECT_EQ(Coluna("NFE", "Numprotocolorec", 10), "135260000012345");
    EXPECT_TRUE(m_log.contains("Nota número 004310 já enviada"));
    // Its commissions are asked for once the protocol is stored.
    EXPECT_EQ(m_faturamento.Comissionadas, QList<qint64>{10});
}

TEST_F(EnvioNfeTest, NotaQueNaoMontaOuInvalidaFalhaSemEnviarEASeguinteSegue)
{
    // pk 10 builds no XML and pk 11 gets an invalid CEP. Both must fail before sending, while pk
    // 12 still goes out, alone, in the single request.
    m_montaNota = [](qint64 pk) {
        if (pk == 10)
            return QByteArray();
        QByteArray xml = NotaXml(pk);
        if (pk == 11)
            xml.replace("<CEP>01001000</CEP>", "<CEP>X</CEP>");
        return xml;
    };
    m_servidor.Responde("nfeAutorizacaoLote", RetEnvi("103", "Lote recebido com sucesso", "351000012345678"));
    TNfeWebService servico = Servico();
    const auto envio = Envia(servico, {10, 11, 12});
    EXPECT_TRUE(envio.Falhou);
    EXPECT_TRUE(envio.Enviou);
    EXPECT_EQ(envio.UltimaNota, 12);
    EXPECT_EQ(m_servidor.Pedidos("nfeAutorizacaoLote"), 1);
    // A note not sent keeps no key, and says why instead of nothing.
    EXPECT_EQ(Coluna("NFE", "Id_nfe", 10), "");
    EXPECT_EQ(Coluna("NFE", "Id_nfe", 11), "");
    // The stored reason is "Não enviada: " followed by the build error.
    EXPECT_EQ(Coluna("NFE", "Textoretorno", 10), "Não enviada: A Nota número 004310 não gerou XML.");
    EXPECT_TRUE(Coluna("NFE", "Textoretorno", 11).startsWith("Não enviada: ")) << Coluna("NFE", "Textoretorno", 11).toStdString();
    EXPECT_EQ(Coluna("NFE", "Numerorecibo", 12), "351000012345678");
    EXPECT_FALSE(GetDefaultConnection()->InTransaction());
    ASSERT_EQ(envio.Notas.size(), 3);
    EXPECT_EQ(envio.Notas.at(0).Situacao, TEnvioNfeHandle::TSituacao::Falhou);
    EXPECT_EQ(envio.Notas.at(1).Situacao, TEnvioNfeHandle::TSituacao::Falhou);
    EXPECT_EQ(envio.Notas.at(2).Situacao, TEnvioNfeHandle::TSituacao::Enviada);
    // The summary lines are split on CRLF: five count lines, index 5, which is not checked here,
    // and then one line for each failed note in the order the notes were given.
    const QStringList resumo = TEnvioNfeHandle::Resumo(envio).split(QStringLiteral("\r\n"));
    ASSERT_EQ(resumo.size(), 8) << resumo.join('|').toStdString();
    EXPECT_EQ(resumo.mid(0, 5), (QStringList{"Resumo do envio de NF-e:", "Autorizadas: 0",
                                             "Enviadas, aguardando o retorno: 1", "Recusadas pela SEFAZ: 0",
                                             "Com falha, não enviadas: 2"}));
    EXPECT_EQ(resumo.at(6), "Nota 004310 não enviada: A Nota número 004310 não gerou XML.");
    EXPECT_TRUE(resumo.at(7).startsWith("Nota 004311 não enviada: ")) << resumo.at(7).toStdString();

    // Rebuilt and sent on the next run, the reason gives way to the receipt.
    m_montaNota = nullptr;
    const auto segunda = Envia(servico, {10});
    EXPECT_TRUE(segunda.Enviou);
    EXPECT_EQ(Coluna("NFE", "Numerorecibo", 10), "351000012345678");
    EXPECT_EQ(Coluna("NFE", "Textoretorno", 10), "");
    EXPECT_EQ(Coluna("NFE", "Id_nfe", 10).size(), 44);
}

TEST_F(EnvioNfeTest, EnvioSemReciboFalhaERegistraOMotivo)
{
    // cStat 225 without a receipt counts as a refusal. The reason is stored and logged as "cStat -
    // xMotivo", and Resumo counts it under "Recusadas pela SEFAZ".
    m_servidor.Responde("nfeAutorizacaoLote", RetEnvi("225", "Rejeicao: Falha no Schema XML do lote de NFe", nullptr));
    TNfeWebService servico = Servico();
    const auto envio = Envia(servico, {10});
    EXPECT_TRUE(envio.Falhou);
    EXPECT_FALSE(envio.Enviou);
    EXPECT_EQ(Coluna("NFE", "Numerorecibo", 10), "");
    EXPECT_EQ(Coluna("NFE", "Textoretorno", 10), "225 - Rejeicao: Falha no Schema XML do lote de NFe");
    EXPECT_TRUE(m_log.contains("SEFAZ: 225 - Rejeicao: Falha no Schema XML do lote de NFe"));
    EXPECT_TRUE(TEnvioNfeHandle::Resumo(envio).endsWith(
        "Nota 004310 recusada: 225 - Rejeicao: Falha no Schema XML do lote de NFe"))
        << TEnvioNfeHandle::Resumo(envio).toStdString();
    EXPECT_TRUE(TEnvioNfeHandle::Resumo(envio).contains("Recusadas pela SEFAZ: 1"));
}

TEST_F(EnvioNfeTest, SemEnderecoDeFaturamentoOEnvioPara)
{
    m_banco.Execute({"Update AllEndCliFor Set Faturamento = '0'"});
    TNfeWebService servico = Servico();
    // Without a billing address the run throws this exact message before any request reaches the
    // server.
    EXPECT_EQ(nfeteste::MensagemDe([&] { Envia(servico, {10}); }),
              "-Atenção, Endereço de faturamento não definido no Cad. de Clientes/Fornecedores.");
    EXPECT_EQ(m_servidor.TotalPedidos(), 0);
}

// Another note's key: the same 44 digits with the last one changed.
QString OutraChave(const QString& chave)
{
    QString outra = chave;
    // The last digit becomes '1' if it was '0' and '0' otherwise, so the result always differs
    // from the given key.
    outra[43] = chave.at(43) == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    return outra;
}

QByteArray RetConsSit(const QString& chave, const QByteArray& protocolo)
{
    return Ret("retConsSitNFe", "<tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>100</cStat>"
                                "<xMotivo>Autorizado o uso da NF-e</xMotivo><cUF>35</cUF>"
                                "<dhRecbto>2026-12-15T11:00:00-03:00</dhRecbto><chNFe>"
                                + chave.toLatin1() + "</chNFe>" + protocolo);
}

// A protocol is the note's only when its chNFe is the key stored for the
// note: one without a key, another note's, or the only protocol of an answer
// for a note whose key was lost never marks the note authorised.
TEST_F(EnvioNfeTest, RetornoComProtocoloDeOutraNotaNaoMudaNada)
{
    struct TCaso {
        const char* nome;
        bool apagaChave;  // the note's stored key is lost
        std::function<QString(const QString&)> chaveDoProtocolo;
        const char* mensagem;
    };
    // The message names the note's number without zeros. The second case runs with pk 11, so it
    // expects 4311.
    const TCaso casos[] = {
        {"chNFe vazio", false, [](const QString&) { return QString(); }, "não corresponde à Nota número 4310"},
        {"chave de outra nota", false, OutraChave, "não corresponde à Nota número 4311"},
        {"nota sem chave gravada", true, [](const QString& c) { return c; }, "não tem chave de acesso gravada"},
    };
    m_servidor.Responde("nfeAutorizacaoLote", RetEnvi("103", "Lote recebido com sucesso", "351000012345678"));
    TNfeWebService servico = Servico();
    qint64 pk = 10;
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ASSERT_TRUE(Envia(servico, {pk}).Enviou);
        const QString chave = Coluna("NFE", "Id_nfe", pk);
        ASSERT_EQ(chave.size(), 44);
        if (caso.apagaChave)
            m_banco.Execute({QStringLiteral("Update NFE Set Id_nfe = Null Where Pk_pedidonota = %1").arg(pk)});
        const QString xmlAntes = Coluna("NFE", "Xmlnfe", pk);
        m_servidor.Responde("nfeRetAutorizacaoLote",
                            RetConsReci(ProtNFe(caso.chaveDoProtocolo(chave), "100", "Autorizado o uso da NF-e",
                                                "135260000012345")));
        m_log.clear();
        const auto retorno = Retorno(servico, {pk});
        EXPECT_TRUE(retorno.Autorizadas.isEmpty());
        EXPECT_TRUE(retorno.Rejeitadas.isEmpty());
        // The note lands in NaoConferem and not in Autorizadas or Rejeitadas. Protocol, return
        // text, XML, key, NOTA columns, repository and billing must all stay as they were before
        // the answer.
        EXPECT_EQ(retorno.NaoConferem, QList<qint64>{pk});
        EXPECT_EQ(Coluna("NFE", "Numprotocolorec", pk), "");
        EXPECT_EQ(Coluna("NFE", "Textoretorno", pk), "");
        EXPECT_EQ(Coluna("NFE", "Xmlnfe", pk), xmlAntes);
        EXPECT_EQ(Coluna("NFE", "Id_nfe", pk), caso.apagaChave ? QString() : chave);
        EXPECT_EQ(Coluna("NOTA", "NumProtocoloRec", pk), "");
        EXPECT_TRUE(TRepositorioXmlHandle::CarregaXml(pk).isEmpty());
        EXPECT_TRUE(m_faturamento.Canceladas.isEmpty());
        const QString log = m_log.join('\n');
        EXPECT_TRUE(log.contains(QString::fromUtf8(caso.mensagem))) << log.toStdString();
        ++pk;
    }
}

// The look-up by key after a lost answer takes only the note's own protocol;
// an answer about another note leaves the note unsent and is not followed by
// a blind resend.
TEST_F(EnvioNfeTest, ConsultaPorChaveComProtocoloDeOutraNotaNaoMudaNada)
{
    struct TCaso {
        const char* nome;
        std::function<QString(const QString&)> chaveDoProtocolo;
    };
    const TCaso casos[] = {
        {"chNFe vazio", [](const QString&) { return QString(); }},
        {"chave de outra nota", OutraChave},
    };
    TNfeWebService servico = Servico();
    qint64 pk = 10;
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Signed and sent, the answer lost.
        m_servidor.DerrubaConexao("nfeAutorizacaoLote");
        EXPECT_ANY_THROW(Envia(servico, {pk}));
        m_servidor.DerrubaConexao("nfeAutorizacaoLote", false);
        const QString chave = Coluna("NFE", "Id_nfe", pk);
        ASSERT_EQ(chave.size(), 44);
        const int enviosAntes = m_servidor.Pedidos("nfeAutorizacaoLote");
        // The consultation answer and its protocol both carry the wrong chNFe, either empty or
        // another note's key.
        m_servidor.Responde("nfeConsultaNF",
                            RetConsSit(caso.chaveDoProtocolo(chave),
                                       ProtNFe(caso.chaveDoProtocolo(chave), "100", "Autorizado o uso da NF-e",
                                               "135260000012345")));
        m_servidor.Responde("nfeAutorizacaoLote", RetEnvi("103", "Lote recebido com sucesso", "351000012345678"));
        m_log.clear();
        const auto envio = Envia(servico, {pk});
        EXPECT_TRUE(envio.Falhou);
        EXPECT_FALSE(envio.Enviou);
        // When the key does not match, the run must not fall back to a blind resend, so the batch
        // request count stays where it was before.
        EXPECT_EQ(m_servidor.Pedidos("nfeAutorizacaoLote"), enviosAntes);
        EXPECT_EQ(Coluna("NFE", "Numprotocolorec", pk), "");
        EXPECT_EQ(Coluna("NFE", "Numerorecibo", pk), "");
        EXPECT_EQ(Coluna("NFE", "Id_nfe", pk), chave);
        EXPECT_EQ(Coluna("NOTA", "NumProtocoloRec", pk), "");
        const QString log = m_log.join('\n');
        // "00%1" with 4300 + pk yields "004310" or "004311", the zero-padded form used on the send
        // side.
        EXPECT_TRUE(log.contains(QStringLiteral("não corresponde à Nota número 00%1").arg(4300 + pk)))
            << log.toStdString();
        ++pk;
    }
}

// An answer past the size limit, or with more protocols than a batch has,
// is refused whole: the run ends with its error and the note is as it was.
TEST_F(EnvioNfeTest, RetornoGrandeDemaisOuComProtocolosDemaisNaoMudaNada)
{
    struct TCaso {
        const char* nome;
        std::function<QByteArray(const QString&)> resposta;
        const char* mensagem;
    };
    const TCaso casos[] = {
        {"resposta de 5 MB",
         [](const QString& chave) {
             // A 5 MB xMotivo pushes the whole answer past the 4 MB limit.
             const QByteArray enchimento(5 * 1024 * 1024, 'x');
             return RetConsReci(ProtNFe(chave, "100", enchimento.constData(), "135260000012345"));
         },
         "passou do limite de 4 MB"},
        {"51 protocolos",
         [](const QString& chave) {
             QByteArray protocolos;
             // Fifty protocols for another key come first and the note's own protocol comes last,
             // making 51. The refusal must cover the whole answer, even though the note's own
             // protocol is present.
             for (int i = 0; i < 50; ++i)
                 protocolos += ProtNFe(OutraChave(chave), "100", "Autorizado o uso da NF-e", "135260000000001");
             return RetConsReci(protocolos + ProtNFe(chave, "100", "Autorizado o uso da NF-e", "135260000012345"));
         },
         "mais de 50 protocolos"},
    };
    m_servidor.Responde("nfeAutorizacaoLote", RetEnvi("103", "Lote recebido com sucesso", "351000012345678"));
    TNfeWebService servico = Servico();
    qint64 pk = 10;
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ASSERT_TRUE(Envia(servico, {pk}).Enviou);
        const QString chave = Coluna("NFE", "Id_nfe", pk);
        m_servidor.Responde("nfeRetAutorizacaoLote", caso.resposta(chave));
        // The return run must throw, and the message is checked for the reason of each case.
        const QString mensagem = nfeteste::MensagemDe([&] { Retorno(servico, {pk}); });
        EXPECT_TRUE(mensagem.contains(QString::fromUtf8(caso.mensagem))) << mensagem.toStdString();
        EXPECT_FALSE(GetDefaultConnection()->InTransaction());
        EXPECT_EQ(Coluna("NFE", "Numprotocolorec", pk), "");
        EXPECT_EQ(Coluna("NFE", "Textoretorno", pk), "");
        EXPECT_EQ(Coluna("NOTA", "NumProtocoloRec", pk), "");
        ++pk;
    }
}

TEST(EnvioNfe, LoteDaNota)
{
    // The batch name drops the first of the six digits: "000123" gives "00123" and "987654" gives
    // "87654".
    EXPECT_EQ(TEnvioNfeHandle::LoteDaNota("000123"), "00123");
    EXPECT_EQ(TEnvioNfeHandle::LoteDaNota("987654"), "87654");
}

} // namespace

// An authorised note asks for its commissions after its protocol is stored;
// a failing generation is written to the run's log and the note stays
// authorised with its protocol.
TEST_F(EnvioNfeTest, AutorizadaGeraComissoesEUmaFalhaNaoDesfazOProtocolo)
{
    m_servidor.Responde("nfeAutorizacaoLote", RetEnvi("103", "Lote recebido com sucesso", "351000012345678"));
    TNfeWebService servico = Servico();
    qint64 pk = 10;
    // The first run has no failure and the second sets a failing commission; each run uses a new
    // pk, 10 and then 11.
    for (const QString& falha : {QString(), QStringLiteral("-Falha nas comissões")}) {
        SCOPED_TRACE(falha.toStdString());
        m_faturamento.Comissionadas.clear();
        m_faturamento.FalhaComissao = falha;
        m_log.clear();
        ASSERT_TRUE(Envia(servico, {pk}).Enviou);
        const QString chave = Coluna("NFE", "Id_nfe", pk);
        m_servidor.Responde("nfeRetAutorizacaoLote",
                            RetConsReci(ProtNFe(chave, "100", "Autorizado o uso da NF-e", "135260000012345")));
        const auto retorno = Retorno(servico, {pk});
        EXPECT_EQ(retorno.Autorizadas, QList<qint64>{pk});
        EXPECT_EQ(m_faturamento.Comissionadas, QList<qint64>{pk});
        // The protocol stays stored even when commission generation throws.
        EXPECT_EQ(Coluna("NFE", "Numprotocolorec", pk), "135260000012345");
        // The error line appears in the log only in the run where a failure was set.
        EXPECT_EQ(m_log.join(QLatin1Char('\n')).contains(QStringLiteral("Erro ao gerar as comissões")),
                  !falha.isEmpty());
        ++pk;
    }
}
