#include "retornonfehandle.h"

#include "faturamentonfe.h"
#include "fbstatement.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "nfeesquema.h"
#include "nfewebservice.h"
#include "repositorioxmlhandle.h"
#include "vendastovimekhandle.h"

#include <QRegularExpression>
#include <QVariant>
#include <QXmlStreamReader>

namespace retornonfe {

struct TRegistro {
    bool Existe = false;
    QString Chave;
    QString Recibo;
    QString Protocolo;
    QByteArray Xml;
};

TRegistro LeRegistro(qint64 pkNota)
{
    TRegistro registro;
    TKxConnection* conexao = GetDefaultConnection();
    conexao->RunInTransaction(
        [&](TFbTransaction& t) {
            TFbStatement consulta(conexao->Database(), t);
            consulta.Prepare(QStringLiteral(
                "Select Id_nfe, Numerorecibo, Numprotocolorec, Xmlnfe From NFE Where Pk_pedidonota = ?"));
            consulta.SetParam(0, pkNota);
            consulta.Execute();
            if (!consulta.Fetch())
                return;
            registro.Existe = true;
            registro.Chave = consulta.Value(0).toString().trimmed();
            registro.Recibo = consulta.Value(1).toString().trimmed();
            registro.Protocolo = consulta.Value(2).toString().trimmed();
            registro.Xml = consulta.Value(3).toString().toUtf8();
        },
        true);
    return registro;
}

// The emission type of a stored note, read from its ide group.
QString TipoEmissao(const QByteArray& xml)
{
    QXmlStreamReader leitor(xml);
    while (!leitor.atEnd()) {
        if (leitor.readNext() == QXmlStreamReader::StartElement && leitor.name() == QLatin1String("tpEmis"))
            return leitor.readElementText().trimmed();
    }
    return {};
}

void GravaTexto(qint64 pkNota, const QString& texto)
{
    TKxConnection* conexao = GetDefaultConnection();
    conexao->RunInTransaction([&](TFbTransaction& t) {
        TFbStatement atualiza(conexao->Database(), t);
        atualiza.Prepare(QStringLiteral("Update NFE Set Textoretorno = ? Where Pk_pedidonota = ?"));
        atualiza.SetParam(0, texto.left(1000));
        atualiza.SetParam(1, pkNota);
        atualiza.Execute();
    });
}

const QString Tracos = QString(79, QLatin1Char('-'));

} // namespace retornonfe

TRetornoNfeHandle::TRetornoNfeHandle(TNfeWebService& servico) : m_servico(servico) {}

void TRetornoNfeHandle::Escreve(const QString& linha) const
{
    if (Log)
        Log(linha);
}

QString TRetornoNfeHandle::Motivos(const TNfeResposta& resposta, const TNfeProtocolo* protocolo)
{
    return resposta.xMotivo + QStringLiteral(" , ") + (protocolo ? protocolo->xMotivo : QString());
}

const TNfeProtocolo* TRetornoNfeHandle::ProtocoloDaNota(const TNfeResposta& resposta, const QString& chave)
{
    // Only the key stored when the note was signed identifies it: a protocol
    // without a key, or the only protocol of an answer, may be another note's.
    static const QRegularExpression formato(QStringLiteral("^[0-9]{44}$"));
    if (!formato.match(chave).hasMatch())
        return nullptr;
    for (const TNfeProtocolo& protocolo : resposta.Protocolos)
        if (protocolo.chNFe == chave)
            return &protocolo;
    return nullptr;
}

bool TRetornoNfeHandle::RespostaDeOutraNota(const TNfeResposta& resposta, const QString& chave)
{
    return !resposta.Protocolos.isEmpty() && !ProtocoloDaNota(resposta, chave);
}

QString TRetornoNfeHandle::MensagemOutraNota(const QString& numero, const QString& chave)
{
    return chave.isEmpty()
               ? QStringLiteral("A Nota número %1 não tem chave de acesso gravada: a resposta da SEFAZ não pode ser "
                                "conferida com ela e foi ignorada; nada foi alterado.")
                     .arg(numero)
               : QStringLiteral("A resposta da SEFAZ não corresponde à Nota número %1 (chave %2): nenhum protocolo "
                                "traz essa chave. A resposta foi ignorada e nada foi alterado.")
                     .arg(numero, chave);
}

bool TRetornoNfeHandle::Denegada(const TNfeProtocolo& protocolo)
{
    static const QStringList denegacoes = {QStringLiteral("110"), QStringLiteral("205"), QStringLiteral("301"),
                                           QStringLiteral("302"), QStringLiteral("303")};
    return !protocolo.nProt.trimmed().isEmpty() && denegacoes.contains(protocolo.cStat);
}

void TRetornoNfeHandle::GravaProtocolo(qint64 pkNota, const QByteArray& nfeAssinada, const TNfeProtocolo& protocolo,
                                       const QString& textoRetorno)
{
    const QByteArray nfeProc = TNfeWebService::MontaNfeProc(nfeAssinada, protocolo.Xml);
    TKxConnection* conexao = GetDefaultConnection();
    QString numero;
    QString serie;
    QDate emissao;
    conexao->RunInTransaction([&](TFbTransaction& t) {
        TFbStatement atualiza(conexao->Database(), t);
        atualiza.Prepare(QStringLiteral("Update NFE Set Textoretorno = ?, Numprotocolorec = ?, Xmlnfe = ?, "
                                        "Id_nfe = ? Where Pk_pedidonota = ?"));
        atualiza.SetParam(0, textoRetorno.left(1000));
        atualiza.SetParam(1, protocolo.nProt.trimmed());
        atualiza.SetParam(2, QString::fromUtf8(nfeProc));
        atualiza.SetParam(3, protocolo.chNFe);
        atualiza.SetParam(4, pkNota);
        atualiza.Execute();
        if (atualiza.RowsAffected() != 1)
            throw EKxError(QStringLiteral("-A nota %1 não tem registro de NF-e.").arg(pkNota));
        TFbStatement nota(conexao->Database(), t);
        nota.Prepare(QStringLiteral("Select p.numero, n.dataEmissao, n.fk_serieNota From Nota n "
                                    "Left Join PedidoNota p On p.PK_PedidoNota = n.PK_PedidoNota "
                                    "Where n.PK_PedidoNota = ?"));
        nota.SetParam(0, pkNota);
        nota.Execute();
        if (nota.Fetch()) {
            numero = nota.Value(0).toString().trimmed();
            emissao = nota.Value(1).toDate();
            serie = nota.Value(2).toString().trimmed();
        }
    });
    if (!protocolo.Autorizado())
        return;
    TRepositorioXmlHandle::SalvaXml(protocolo.chNFe, QString::fromUtf8(nfeProc),
                                    emissao.isValid() ? emissao : QDate::currentDate());
    TVendasTovimekHandle::RegistraNotaSaida(pkNota, numero, QString::fromUtf8(nfeProc), emissao, serie);
}

TRetornoNfeHandle::TResultado TRetornoNfeHandle::VerificaRetorno(const QList<TNotaRetornoNfe>& notas)
{
    TResultado resultado;
    TKxConnection* conexao = GetDefaultConnection();
    for (const TNotaRetornoNfe& nota : notas) {
        const retornonfe::TRegistro registro = retornonfe::LeRegistro(nota.PkPedidoNota);
        if (!registro.Existe || registro.Recibo.isEmpty()) {
            Escreve(QStringLiteral("Nota número %1 não foi enviada: não há recibo a consultar.").arg(nota.Numero));
            continue;
        }
        if (!registro.Protocolo.isEmpty()) {
            Escreve(QStringLiteral("Nota número %1 já tem protocolo %2.").arg(nota.Numero, registro.Protocolo));
            continue;
        }
        if (retornonfe::TipoEmissao(registro.Xml) == QLatin1String("3")) {
            Escreve(QStringLiteral("Nota número %1 foi emitida em contingência SCAN, serviço desativado desde "
                                   "2014: consulte-a junto à SEFAZ pela chave de acesso.")
                        .arg(nota.Numero));
            continue;
        }
        Escreve(QStringLiteral("Verificando junto a SEFAZ a Nota número ") + nota.Numero);
        Escreve(retornonfe::Tracos);
        // The query runs with no transaction open: a transport failure ends
        // the run with its own error and leaves nothing to roll back.
        const TNfeResposta resposta = m_servico.ConsultaRecibo(registro.Recibo);
        if (RespostaDeOutraNota(resposta, registro.Chave)) {
            Escreve(MensagemOutraNota(nota.Numero, registro.Chave));
            resultado.NaoConferem << nota.PkPedidoNota;
            Escreve(retornonfe::Tracos);
            continue;
        }
        const TNfeProtocolo* protocolo = ProtocoloDaNota(resposta, registro.Chave);
        const QString texto = Motivos(resposta, protocolo);
        Escreve(QStringLiteral("Resposta da SEFAZ:"));
        Escreve(QStringLiteral("     ") + texto);
        const bool comProtocolo = protocolo && (protocolo->Autorizado() || Denegada(*protocolo));
        try {
            TKxTransacao transacao(conexao);
            if (comProtocolo)
                GravaProtocolo(nota.PkPedidoNota, registro.Xml, *protocolo, texto);
            else
                retornonfe::GravaTexto(nota.PkPedidoNota, texto);
            transacao.Commit();
        } catch (const EKxError& erro) {
            Escreve(QStringLiteral("Erro ao gravar o retorno da Nota número %1: %2").arg(nota.Numero, erro.Message()));
            throw;
        }
        if (comProtocolo && protocolo->Autorizado()) {
            Escreve(QStringLiteral("      Protocolo: ") + protocolo->nProt);
            resultado.Autorizadas << nota.PkPedidoNota;
            // The note stays authorised whatever happens to its commissions.
            try {
                TFaturamentoNfe::Instalado().GeraComissoesNota(nota.PkPedidoNota);
            } catch (const EKxError& erro) {
                Escreve(QStringLiteral("Erro ao gerar as comissões da Nota número %1: %2")
                            .arg(nota.Numero, erro.Message()));
            }
        } else if (comProtocolo) {
            Escreve(QStringLiteral("      Uso denegado, protocolo: ") + protocolo->nProt);
            try {
                TFaturamentoNfe::Instalado().CancelaNotaDenegada(nota.PkPedidoNota, texto);
            } catch (const EKxError& erro) {
                Escreve(QStringLiteral("Erro ao cancelar a Nota denegada número %1: %2").arg(nota.Numero, erro.Message()));
                throw;
            }
            resultado.Denegadas << nota.PkPedidoNota;
        } else if (!resposta.Protocolos.isEmpty() || resposta.cStat != QLatin1String("105")) {
            // The authority's own reasons are stored; the schema errors, when
            // there are any, say what to mend.
            resultado.Rejeitadas << nota.PkPedidoNota;
            try {
                TNfeEsquema::Valida(registro.Xml);
            } catch (const EKxError& erro) {
                Escreve(erro.Message());
            }
        }
        Escreve(retornonfe::Tracos);
    }
    Escreve(QStringLiteral("Processo Finalizado."));
    return resultado;
}
