// The city's answers to the lotes sent, read as each city reads them: issued
// notes stored whole in one transaction, refusals reported and, for most
// cities, freed to be sent again, lotes not processed yet only reported; and
// the lote query through the loopback city.
#include "nfse_fixture.h"

#include "../nfe/certificadoteste.h"

#include "nfseabrasfdao.h"
#include "nfsecidades.h"
#include "nfseresposta.h"
#include "nfseretorno.h"
#include "nfseservico.h"

#include "certificadoa1.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxsql.h"
#include "soapservidorteste.h"
#include "sqlcomando.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using nfeteste::TCertificadoTeste;
using nfseteste::NfseTest;

const QByteArray kNs = " xmlns=\"http://www.abrasf.org.br/nfse.xsd\"";

// One issued note of an ABRASF 1.00 lote answer.
QByteArray Nfse(const char* numero, const char* codigo, const char* emissao, const char* competencia)
{
    return QByteArray("<CompNfse><Nfse><InfNfse Id=\"N") + numero + "\"><Numero>" + numero + "</Numero><CodigoVerificacao>"
           + codigo + "</CodigoVerificacao><DataEmissao>" + emissao + "</DataEmissao><IdentificacaoRps><Numero>101"
           "</Numero></IdentificacaoRps><Competencia>" + competencia + "</Competencia><Servico><Valores>"
           "<ValorServicos>300.00</ValorServicos></Valores></Servico></InfNfse></Nfse></CompNfse>";
}

QByteArray Emitidas(const QByteArray& notas)
{
    return "<ConsultarLoteRpsResposta" + kNs + "><ListaNfse>" + notas + "</ListaNfse></ConsultarLoteRpsResposta>";
}

QByteArray Recusa(const char* codigo, const char* mensagem, const char* correcao = "")
{
    QByteArray m = QByteArray("<MensagemRetorno><Codigo>") + codigo + "</Codigo><Mensagem>" + mensagem + "</Mensagem>";
    if (*correcao)
        m += QByteArray("<Correcao>") + correcao + "</Correcao>";
    return "<ConsultarLoteRpsResposta" + kNs + "><ListaMensagemRetorno>" + m
           + "</MensagemRetorno></ListaMensagemRetorno></ConsultarLoteRpsResposta>";
}

const QByteArray kEmProcessamento = "<ConsultarLoteRpsResposta" + kNs + "/>";
const QByteArray kEmitida = Emitidas(Nfse("201400000012", "X9Y8Z7", "2014-05-21T10:30:00", "2014-05-19T00:00:00"));
const QByteArray kNaoEnviado = Recusa("E4", "Esse RPS não foi enviado para a nossa base de dados.");
const QByteArray kOutraRecusa = Recusa("E10", "RPS já informado");
const QByteArray kFila = Recusa("L20", "Lote de R.P.S na fila de processamento.",
                                "Lote de R.P.S na fila de processamento. Tente novamente mais tarde.");

const QString kTraco(64, '-');
const QString kAguarde =
    QStringLiteral("Motivo: RPS ainda não pocessada, aguarde alguns instantes e tente o retorno novamente.");

// Note 000101, sent in a lote whose protocol is PRT-1 (NOTAELETRONICA 90).
class RetornoNFSeTest : public NfseTest {
protected:
    RetornoNFSeTest()
    {
        InsereNota({1, "000101", "A", 100, 2, 0, "2014-05-20", 1, {{11, "SRV1", 2, 150, "Consultoria"}}});
        m_banco.Execute({"Insert Into NotaEletronica (Pk_NotaEletronica, Fk_PedidoNota, Fk_Cooperador_Envio, "
                         "ProtocoloLote) Values (90, 1, 1, 'PRT-1')"});
    }

    TNFSeRetorno::TLinha Linha() const { return {1, QStringLiteral("000101"), QDate(2014, 5, 20), 90, QStringLiteral("PRT-1")}; }

    TNFSeRetorno Leitor(int ibge)
    {
        return TNFSeRetorno(
            ibge, [this](const QString& l) { m_memo << l; }, [this](const QString& l) { m_memo << l; },
            [this](const QString& l) { m_avisos << l; });
    }

    TNFSeRetorno::TResultado Le(int ibge, const QByteArray& resposta)
    {
        return Leitor(ibge).LeRetorno(Linha(), resposta);
    }

    // NUMERONFE, CODVERIFICACAO, DTEMISSAONFE, FK_COOPERADOR_RETORNO and the
    // note's XML as texts; empty when the row is gone.
    QStringList Guardado()
    {
        const auto linhas = kxsql::Select(
            m_banco.Connection(),
            "SELECT NE.NUMERONFE, NE.CODVERIFICACAO, NE.DTEMISSAONFE, NE.FK_COOPERADOR_RETORNO, N.XMLNFE "
            "FROM NOTAELETRONICA NE JOIN NOTA N ON N.PK_PEDIDONOTA = NE.FK_PEDIDONOTA WHERE NE.PK_NOTAELETRONICA = 90");
        QStringList textos;
        for (const QVariant& v : linhas.value(0)) {
            if (v.isNull())
                textos << QStringLiteral("null");
            else if (v.typeId() == QMetaType::QDate)
                textos << v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
            else
                textos << kxsql::Text(v).trimmed();
        }
        return textos;
    }

    int Listadas()
    {
        TKxDataSet lista;
        TNFSeAbrasfDao::SqlNotasRetorno().AplicaEm(&lista);
        lista.Open();
        return lista.RecordCount();
    }

    QStringList m_memo;
    QStringList m_avisos;
};

TEST_F(RetornoNFSeTest, DatasDoRetorno)
{
    EXPECT_EQ(TNFSeRetorno::DataDoTexto("2014-05-21T10:30:00"), QDate(2014, 5, 21));
    EXPECT_EQ(TNFSeRetorno::DataDoTexto("2014-05-21"), QDate(2014, 5, 21));
    EXPECT_FALSE(TNFSeRetorno::DataDoTexto("21/05/2014").isValid());
    EXPECT_FALSE(TNFSeRetorno::DataDoTexto("2014-02-30").isValid());
    EXPECT_EQ(TNFSeRetorno::LeData("21/05/2014"), QDate(2014, 5, 21));
    EXPECT_EQ(TNFSeRetorno::LeData("2014-05-19T00:00:00-03:00"), QDate(2014, 5, 19));
    EXPECT_FALSE(TNFSeRetorno::LeData("").isValid());
    // Held from the second character on; at the very first it does not count.
    EXPECT_TRUE(TNFSeRetorno::ContemAposInicio("E4-Esse RPS", "-Esse RPS"));
    EXPECT_FALSE(TNFSeRetorno::ContemAposInicio("-Esse RPS", "-Esse RPS"));
}

TEST_F(RetornoNFSeTest, NotaEmitidaGravaNumeroCodigoDataEXml)
{
    ASSERT_EQ(Listadas(), 1);
    EXPECT_EQ(Le(4208203, kEmitida), TNFSeRetorno::rrEmitida);
    const QStringList guardado = Guardado();
    ASSERT_EQ(guardado.size(), 5);
    EXPECT_EQ(guardado.mid(0, 4), (QStringList{"201400000012", "X9Y8Z7", "21/05/2014", "1"}));
    EXPECT_TRUE(guardado[4].startsWith("<CompNfse>")) << guardado[4].toStdString();
    EXPECT_EQ(m_memo, (QStringList{kTraco, "RPS processada com sucesso....", "NFS-e Número: 201400000012"}));
    EXPECT_EQ(Listadas(), 0) << "the issued note leaves the return list";
    EXPECT_TRUE(kxsql::Select(m_banco.Connection(), "SELECT 1 FROM NFE").isEmpty()) << "table NFE stays NF-e only";
}

TEST_F(RetornoNFSeTest, EmProcessamentoSoAvisa)
{
    for (const int ibge : {4208203, 3550308, 4101804, 2304400}) {
        SCOPED_TRACE(ibge);
        m_memo.clear();
        EXPECT_EQ(Le(ibge, kEmProcessamento), TNFSeRetorno::rrEmProcessamento);
        EXPECT_EQ(m_memo, (QStringList{kTraco, "Em Processamento."}));
        EXPECT_EQ(Guardado().value(0), "null");
    }
    EXPECT_TRUE(m_avisos.isEmpty());
}

// Every reader of the table on a refusal: the lines logged, whether the row
// is freed for a new send, and the message box.
TEST_F(RetornoNFSeTest, RecusaPorCidade)
{
    const QString naoEnviado = QStringLiteral("E4-Esse RPS não foi enviado para a nossa base de dados.");
    const QString outra = QStringLiteral("E10-RPS já informado");
    struct {
        int ibge;
        QByteArray resposta;
        QStringList linhas;
        bool apagada;
        int avisos;
    } casos[] = {
        {4208203, kOutraRecusa, {"ERRO", outra}, true, 0},                  // Itajaí
        {4208203, kNaoEnviado, {"ERRO", naoEnviado}, true, 0},
        {3301702, kOutraRecusa, {"ERRO", outra}, true, 0},                  // Duque de Caxias
        {4104808, kOutraRecusa, {"ERRO", outra}, true, 0},                  // Cascavel
        {3304557, kOutraRecusa, {"ERRO", outra}, true, 0},                  // Rio de Janeiro
        {3529401, kNaoEnviado, {"ERRO", kAguarde}, false, 0},               // Mauá
        {3529401, kOutraRecusa, {"ERRO", outra}, true, 0},
        {3547809, kNaoEnviado, {"ERRO", kAguarde}, false, 0},               // Santo André
        {3518800, kOutraRecusa, {"ERRO", outra}, true, 0},                  // Guarulhos
        {3550308, kOutraRecusa, {"ERRO", outra}, false, 1},                 // São Paulo
        {3550308, kNaoEnviado, {"ERRO", kAguarde}, false, 1},
        {3509502, kOutraRecusa, {"ERRO", outra}, false, 1},                 // Campinas
        {1501402, kOutraRecusa, {"ERRO", outra}, false, 1},                 // Belém
        {4101804, kFila, {"ERRO", kAguarde}, false, 0},                     // Araucária
        {4101804, kNaoEnviado, {"ERRO", naoEnviado}, true, 0},
        {4115200, kFila, {"ERRO", kAguarde}, false, 0},                     // Maringá
        {3513504, kOutraRecusa, {"ERRO", outra}, true, 0},                  // Cubatão
        {3551009, kNaoEnviado, {"ERR0", "Motivo: " + naoEnviado, "Tente o retorno dentro de alguns instantes"}, false, 0},
        {3551009, kOutraRecusa, {"ERR0", "Motivo: " + outra}, true, 0},     // São Vicente
        {2304400, kOutraRecusa, {"ERR0", "Motivo: " + outra}, false, 0},    // Fortaleza
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.ibge).arg(QString::fromUtf8(c.resposta)).toStdString());
        m_memo.clear();
        m_avisos.clear();
        const auto resultado = Le(c.ibge, c.resposta);
        EXPECT_EQ(resultado, c.apagada ? TNFSeRetorno::rrLiberada : TNFSeRetorno::rrRecusada);
        EXPECT_EQ(m_memo, QStringList{kTraco} + c.linhas);
        EXPECT_EQ(Guardado().isEmpty(), c.apagada);
        EXPECT_EQ(m_avisos, QStringList(c.avisos, TNFSeRetorno::MsgAvisoErro));
        if (c.apagada)
            m_banco.Execute({"Insert Into NotaEletronica (Pk_NotaEletronica, Fk_PedidoNota, ProtocoloLote) "
                             "Values (90, 1, 'PRT-1')"});
    }
}

TEST_F(RetornoNFSeTest, RetornoVazioNuncaApaga)
{
    for (const TNFSeCidades::TCidade& cidade : TNFSeCidades::Todas()) {
        const int ibge = QString::fromLatin1(cidade.ibge).toInt();
        SCOPED_TRACE(ibge);
        m_memo.clear();
        for (const QByteArray& vazio : {QByteArray(), QByteArray(
                                                          "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/"
                                                          "envelope/\"><soap:Body/></soap:Envelope>")})
            Le(ibge, vazio);
        EXPECT_EQ(Guardado().size(), 5) << m_memo.join('|').toStdString();
        if (ibge == 3170206)
            EXPECT_TRUE(m_memo.isEmpty()) << "Uberlândia's answer is not read";
        else if (ibge == 3551009 || ibge == 2304400)
            EXPECT_EQ(m_memo.value(2), "Motivo: XML de retorno vazio.");
        else
            EXPECT_EQ(m_memo.value(2), kAguarde);
    }
}

TEST_F(RetornoNFSeTest, SaoPauloAvisaUmaVezPorNotaRecusada)
{
    TNFSeRetorno leitor = Leitor(3550308);
    leitor.LeRetorno(Linha(), kOutraRecusa);
    leitor.LeRetorno(Linha(), kOutraRecusa);
    EXPECT_EQ(m_avisos.size(), 2);
    EXPECT_EQ(Guardado().value(0), "null");
}

TEST_F(RetornoNFSeTest, QuantasNotasNaRespostaEQualData)
{
    const QByteArray duas = Emitidas(Nfse("501", "AAA", "2014-05-21T10:30:00", "2014-05-19")
                                     + Nfse("502", "BBB", "2014-05-22T10:30:00", "2014-05-22"));
    // Two notes: the readers that want exactly one store nothing.
    EXPECT_EQ(Le(4208203, duas), TNFSeRetorno::rrNada);
    EXPECT_EQ(Guardado().value(0), "null");
    EXPECT_TRUE(m_memo.isEmpty());
    // Araucária takes the first and its second date field.
    EXPECT_EQ(Le(4101804, duas), TNFSeRetorno::rrEmitida);
    EXPECT_EQ(Guardado().mid(0, 3), (QStringList{"501", "AAA", "19/05/2014"}));
    // Maringá's ABRASF 2 answer keeps that date inside the RPS declaration,
    // and the answer comes escaped inside the envelope.
    const QByteArray abrasf2 =
        "<ConsultarLoteRpsResposta" + kNs + "><ListaNfse><CompNfse><Nfse versao=\"2.01\"><InfNfse Id=\"N7\"><Numero>7"
        "</Numero><CodigoVerificacao>C7</CodigoVerificacao><DataEmissao>2014-06-02T08:00:00</DataEmissao>"
        "<DeclaracaoPrestacaoServico><InfDeclaracaoPrestacaoServico><Competencia>2014-06-01</Competencia>"
        "</InfDeclaracaoPrestacaoServico></DeclaracaoPrestacaoServico></InfNfse></Nfse></CompNfse></ListaNfse>"
        "</ConsultarLoteRpsResposta>";
    const QByteArray envelope = "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                                "<ConsultarLoteRpsResponse><outputXML>"
                                + QString::fromUtf8(abrasf2).toHtmlEscaped().toUtf8()
                                + "</outputXML></ConsultarLoteRpsResponse></soap:Body></soap:Envelope>";
    EXPECT_EQ(Le(4115200, envelope), TNFSeRetorno::rrEmitida);
    EXPECT_EQ(Guardado().mid(0, 3), (QStringList{"7", "C7", "01/06/2014"}));
    // A date that is no date stores nothing and says which.
    m_banco.Execute({"Update NotaEletronica Set NumeroNfe = Null"});
    try {
        Le(4208203, Emitidas(Nfse("9", "Z", "21/05/2014 10:30", "")));
        ADD_FAILURE() << "no error";
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(), "-A data de emissão da NFS-e 9 não é uma data válida: \"21/05/2014 10:30\".");
    }
    EXPECT_EQ(Guardado().value(0), "null");
}

TEST_F(RetornoNFSeTest, FalhaAoGravarNaoDeixaNumeroSemXml)
{
    // The note's XML cannot be written: its number is not stored either.
    m_banco.Execute({"CREATE EXCEPTION E_TESTE_NOTA 'nota bloqueada'",
                     "CREATE TRIGGER T_TESTE_NOTA FOR NOTA BEFORE UPDATE AS BEGIN EXCEPTION E_TESTE_NOTA; END"});
    EXPECT_THROW(Le(4208203, kEmitida), EKxError);
    EXPECT_EQ(Guardado(), (QStringList{"null", "null", "null", "null", "null"}));
    EXPECT_EQ(Listadas(), 1) << "the note is still waiting for its return";
}

TEST_F(RetornoNFSeTest, FortalezaGeraComissoesComGeraComissaoAuto)
{
    m_banco.Execute({
        "UPDATE CONFIGGERAL SET COMISSAOPORNOTAFISCAL = '1'",
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR) VALUES (200, 'VENDEDOR', '1')",
        "INSERT INTO FATCLIFORVEND (PK_CLIFORVEND, FK_CLIFOR, PERCCOMISSAO, PAGTOCOMISSAO) VALUES (20, 200, 5, '2')",
        "INSERT INTO PEDIDONOTAVENDEDOR (PK_PEDIDONOTAVENDEDOR, FK_PEDIDONOTA, FK_VENDEDOR, PERCCOMISSAO) "
        "VALUES (20, 1, 200, 5)",
        "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, FK_ORIGEMDOC, FK_ORIGEMDOCID, NUMDOCTO, "
        "DTVENCIMENTO, VALORPARCELA, FK_SITUACAO) VALUES (601, 1, 100, 215, 1, '000101/1', '2014-06-20', 300, 1)",
    });
    const auto comissoes = [this] {
        return kxsql::Text(kxsql::Select(m_banco.Connection(),
                                         "SELECT COUNT(*) || ':' || COALESCE(SUM(VALORCOMISSAO), 0) FROM COMISSAO "
                                         "WHERE FK_VENDEDOR = 200")
                               .value(0)
                               .value(0));
    };
    for (const char* gera : {"0", "1"}) {
        SCOPED_TRACE(gera);
        m_banco.Execute({QStringLiteral("UPDATE FATPREFERENCIA SET GERACOMISSAOAUTO = '%1'").arg(QLatin1String(gera)),
                         "UPDATE NOTAELETRONICA SET NUMERONFE = NULL"});
        EXPECT_EQ(Le(2304400, kEmitida), TNFSeRetorno::rrEmitida);
        if (QByteArray(gera) == "0")
            EXPECT_EQ(comissoes(), "0:0.0000");
        else
            EXPECT_EQ(comissoes(), "1:15.0000") << "5% of the note's title";
    }
    const QString feitas = comissoes();
    // The same note read again keeps the commissions it has.
    EXPECT_EQ(Le(2304400, kEmitida), TNFSeRetorno::rrEmitida);
    EXPECT_EQ(comissoes(), feitas);
    // Other cities never generate them.
    m_banco.Execute({"DELETE FROM COMISSAO", "UPDATE NOTAELETRONICA SET NUMERONFE = NULL"});
    Le(4208203, kEmitida);
    EXPECT_EQ(comissoes(), "0:0.0000");
}

// The lote query at the loopback city of Itajaí.
class ConsultaLoteTest : public RetornoNFSeTest {
protected:
    ConsultaLoteTest() : m_servidor(TCertificadoTeste::Instancia().CaPem())
    {
        m_ini = m_pasta.filePath("nfseServidores.ini");
        QFile arquivo(m_ini);
        arquivo.open(QIODevice::WriteOnly);
        arquivo.write("[4208203-Homologacao]\nEnvio=" + m_servidor.Url("nfse/envio").toUtf8()
                      + "\nSoap=1.1\nAcao=http://www.abrasf.org.br/nfse/RecepcionarLoteRps\nParametro=xmlEnvio\n"
                        "Namespace=http://www.abrasf.org.br/nfse\nConsulta=" + m_servidor.Url("nfse/consulta").toUtf8()
                      + "\nAcaoConsulta=http://www.abrasf.org.br/nfse/ConsultarLoteRps\n");
        arquivo.close();
        m_configuracao.Cidade = TNFSeCidades::PorIbge(QStringLiteral("4208203"));
        m_configuracao.Homologacao = true;
        m_configuracao.Cnpj = QStringLiteral("11222333000181");
        m_configuracao.InscricaoMunicipal = QStringLiteral("1.234.567-8");
        m_configuracao.ArquivoCa = m_servidor.CaConfiavel();
        m_configuracao.ArquivoServidores = m_ini;
        m_configuracao.PastaLog = m_pasta.filePath("Log");
        m_configuracao.SegundosTotal = 20;
        if (!m_certificado.Carregado())
            m_certificado.CarregaArquivo(TCertificadoTeste::Instancia().Pfx(), TCertificadoTeste::Senha);
    }

    static QByteArray Soap(const QByteArray& resultado)
    {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
               "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><ConsultarLoteRpsResponse "
               "xmlns=\"http://www.abrasf.org.br/nfse\"><ConsultarLoteRpsResult>"
               + QString::fromUtf8(resultado).toHtmlEscaped().toUtf8()
               + "</ConsultarLoteRpsResult></ConsultarLoteRpsResponse></soap:Body></soap:Envelope>";
    }

    QTemporaryDir m_pasta{QDir(TKxTestDatabase::WorkDir()).filePath("nfse-retorno-XXXXXX")};
    kovateste::TSoapServidorTeste m_servidor;
    QString m_ini;
    TNFSeConfiguracao m_configuracao;
    TCertificadoA1 m_certificado;
};

TEST_F(ConsultaLoteTest, ConsultaPeloProtocoloEGrava)
{
    m_servidor.RespondeBruto(QStringLiteral("ConsultarLoteRps"), Soap(kEmitida));
    TNFSeServico servico(m_certificado, m_configuracao);
    EXPECT_EQ(Leitor(4208203).Consulta(servico, Linha()), TNFSeRetorno::rrEmitida);
    EXPECT_EQ(Guardado().mid(0, 3), (QStringList{"201400000012", "X9Y8Z7", "21/05/2014"}));
    EXPECT_EQ(m_memo.value(0), "Analisando retorno...");
    const QByteArray pedido = m_servidor.UltimoPedido(QStringLiteral("ConsultarLoteRps"));
    EXPECT_TRUE(pedido.contains("&lt;Protocolo&gt;PRT-1&lt;/Protocolo&gt;")) << pedido.constData();
    EXPECT_TRUE(pedido.contains("&lt;Cnpj&gt;11222333000181&lt;/Cnpj&gt;")) << pedido.constData();
    EXPECT_TRUE(pedido.contains("<ConsultarLoteRps xmlns=\"http://www.abrasf.org.br/nfse\"><xmlEnvio>"))
        << pedido.constData();
    EXPECT_EQ(m_servidor.Pedidos(QStringLiteral("RecepcionarLoteRps")), 0);

    // A refusal frees the note; an empty answer keeps it.
    m_banco.Execute({"Update NotaEletronica Set NumeroNfe = Null"});
    m_servidor.RespondeBruto(QStringLiteral("ConsultarLoteRps"), QByteArray());
    m_memo.clear();
    EXPECT_EQ(Leitor(4208203).Consulta(servico, Linha()), TNFSeRetorno::rrRecusada);
    EXPECT_EQ(m_memo.mid(1), (QStringList{kTraco, "ERRO", kAguarde}));
    m_servidor.RespondeBruto(QStringLiteral("ConsultarLoteRps"), Soap(kOutraRecusa));
    EXPECT_EQ(Leitor(4208203).Consulta(servico, Linha()), TNFSeRetorno::rrLiberada);
    EXPECT_TRUE(Guardado().isEmpty());
}

TEST_F(ConsultaLoteTest, SemEnderecoDeConsultaNadaEnviado)
{
    QFile arquivo(m_ini);
    arquivo.open(QIODevice::WriteOnly);
    arquivo.write("[4208203-Homologacao]\nEnvio=" + m_servidor.Url("nfse/envio").toUtf8() + "\n");
    arquivo.close();
    TNFSeServico servico(m_certificado, m_configuracao);
    try {
        Leitor(4208203).Consulta(servico, Linha());
        ADD_FAILURE() << "no error";
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(), "-Não há endereço da consulta de lote da NFS-e de Itajaí no ambiente de homologação.");
    }
    EXPECT_EQ(m_servidor.TotalPedidos(), 0);
    EXPECT_EQ(Guardado().value(0), "null");
}

} // namespace
