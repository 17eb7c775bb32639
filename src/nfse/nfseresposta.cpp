#include "nfseresposta.h"

#include "kxexception.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace nfseresposta {

using TDoc = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// `codificacao` overrides the one the document declares (nullptr: as declared).
TDoc Le(const QByteArray& xml, const char* codificacao = nullptr)
{
    return TDoc(xmlReadMemory(xml.constData(), int(xml.size()), nullptr, codificacao,
                              XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOWARNING | XML_PARSE_NOERROR),
                &xmlFreeDoc);
}

bool Nome(xmlNodePtr no, const char* nome)
{
    return no && no->type == XML_ELEMENT_NODE && xmlStrEqual(no->name, reinterpret_cast<const xmlChar*>(nome));
}

xmlNodePtr PrimeiroElemento(xmlNodePtr pai)
{
    for (xmlNodePtr f = pai ? pai->children : nullptr; f; f = f->next) {
        if (f->type == XML_ELEMENT_NODE)
            return f;
    }
    return nullptr;
}

// Every element of that local name under `no`, in document order, not
// looking inside the ones found.
void Todos(xmlNodePtr no, const char* nome, QList<xmlNodePtr>& achados)
{
    for (xmlNodePtr f = no ? no->children : nullptr; f; f = f->next) {
        if (f->type != XML_ELEMENT_NODE)
            continue;
        if (Nome(f, nome))
            achados << f;
        else
            Todos(f, nome, achados);
    }
}

xmlNodePtr Primeiro(xmlNodePtr no, const char* nome)
{
    QList<xmlNodePtr> achados;
    Todos(no, nome, achados);
    return achados.isEmpty() ? nullptr : achados.first();
}

QString Conteudo(xmlNodePtr no)
{
    if (!no)
        return {};
    xmlChar* texto = xmlNodeGetContent(no);
    const QString valor = texto ? QString::fromUtf8(reinterpret_cast<const char*>(texto)).trimmed() : QString();
    xmlFree(texto);
    return valor;
}

QString Texto(xmlNodePtr no, const char* nome)
{
    return Conteudo(Primeiro(no, nome));
}

QByteArray Serializa(xmlNodePtr no)
{
    std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buffer(xmlBufferCreate(), &xmlBufferFree);
    xmlNodeDump(buffer.get(), no->doc, no, 0, 0);
    return QByteArray(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())), xmlBufferLength(buffer.get()));
}

// The answers of the São Paulo model (RetornoEnvioLoteRPS, RetornoConsulta)
// and of Campinas' DSF model (RetornoEnvioLoteRPS, RetornoConsultaLote), alike
// in their header: "Sucesso" in the header, the errors as Erro (Codigo,
// Descricao), straight under the root in São Paulo's, under Erros in
// Campinas'; the lote number in the header (São Paulo's inside
// InformacoesLote); the NFS-e issued as NFe elements (São Paulo) or as
// ConsultaNFSe under ListaNFSe (Campinas).
TNFSeResposta LeSaoPaulo(xmlNodePtr raiz, const QByteArray& resposta)
{
    TNFSeResposta r;
    r.Xml = resposta;
    xmlNodePtr cabecalho = nullptr;
    const auto erro = [&r](xmlNodePtr e) { r.Mensagens << Texto(e, "Codigo") + QLatin1Char('-') + Texto(e, "Descricao"); };
    for (xmlNodePtr f = raiz->children; f; f = f->next) {
        if (Nome(f, "Cabecalho")) {
            cabecalho = f;
        } else if (Nome(f, "Erro")) {
            erro(f);
        } else if (Nome(f, "Erros")) {
            for (xmlNodePtr e = f->children; e; e = e->next) {
                if (Nome(e, "Erro"))
                    erro(e);
            }
        }
    }
    const bool sucesso = Texto(cabecalho, "Sucesso") == QLatin1String("true");
    if (!sucesso && r.Mensagens.isEmpty())
        r.Mensagens << QStringLiteral("A prefeitura não atendeu o pedido e não informou o motivo.");
    r.Protocolo = Texto(cabecalho, "NumeroLote");
    // A test lote (Campinas' TesteEnviar) is not recorded and gets no number:
    // the city writes 0 where its schema asks for one.
    if (r.Protocolo == QLatin1String("0"))
        r.Protocolo.clear();
    for (xmlNodePtr f = raiz->children; f; f = f->next) {
        if (!Nome(f, "ListaNFSe"))
            continue;
        for (xmlNodePtr n = f->children; n; n = n->next) {
            if (!Nome(n, "ConsultaNFSe"))
                continue;
            TNFSeResposta::TNota nota;
            nota.Numero = Texto(n, "NumeroNFe");
            nota.CodigoVerificacao = Texto(n, "CodigoVerificacao");
            // The lote query gives the note's RPS date, the date it is issued on.
            nota.DataEmissao = Texto(n, "DataEmissaoRPS");
            nota.Xml = Serializa(n);
            r.Notas << nota;
        }
    }
    for (xmlNodePtr f = raiz->children; f; f = f->next) {
        if (!Nome(f, "NFe"))
            continue;
        TNFSeResposta::TNota nota;
        xmlNodePtr chave = Primeiro(f, "ChaveNFe");
        nota.Numero = Texto(chave, "NumeroNFe");
        nota.CodigoVerificacao = Texto(chave, "CodigoVerificacao");
        for (xmlNodePtr c = f->children; c; c = c->next) {
            if (Nome(c, "DataEmissaoNFe"))
                nota.DataEmissao = Conteudo(c);
            else if (Nome(c, "DataFatoGeradorNFe"))
                nota.Competencia = Conteudo(c);
        }
        nota.Xml = Serializa(f);
        r.Notas << nota;
    }
    if (!r.Mensagens.isEmpty())
        r.Situacao = TNFSeResposta::srRecusada;
    else if (r.PrimeiraNotaNumerada())
        r.Situacao = TNFSeResposta::srEmitida;
    else
        r.Situacao = TNFSeResposta::srAceita;
    return r;
}

// Araucária's answers (IPM's layout 1.00): the root "retorno" with the
// messages as "codigo" texts under "mensagem" ("00001 - Sucesso" when the
// note was issued), and the note issued: "numero_nfse",
// "cod_verificador_autenticidade", "data_nfse" (dd/mm/yyyy).
TNFSeResposta LeIpm(xmlNodePtr raiz, const QByteArray& resposta)
{
    TNFSeResposta r;
    r.Xml = resposta;
    TNFSeResposta::TNota nota;
    for (xmlNodePtr f = raiz->children; f; f = f->next) {
        if (Nome(f, "mensagem")) {
            QList<xmlNodePtr> codigos;
            Todos(f, "codigo", codigos);
            for (xmlNodePtr c : codigos) {
                const QString texto = Conteudo(c);
                if (!texto.isEmpty() && !texto.startsWith(QLatin1String("00001")))
                    r.Mensagens << texto;
            }
        } else if (Nome(f, "numero_nfse")) {
            nota.Numero = Conteudo(f);
        } else if (Nome(f, "cod_verificador_autenticidade")) {
            nota.CodigoVerificacao = Conteudo(f);
        } else if (Nome(f, "data_nfse")) {
            nota.DataEmissao = Conteudo(f);
            nota.Competencia = nota.DataEmissao;
        }
    }
    if (!nota.Numero.isEmpty() && r.Mensagens.isEmpty()) {
        nota.Xml = Serializa(raiz);
        r.Notas << nota;
        r.Situacao = TNFSeResposta::srEmitida;
    } else {
        if (r.Mensagens.isEmpty())
            r.Mensagens << QStringLiteral("A prefeitura não emitiu a nota e não informou o motivo.");
        r.Situacao = TNFSeResposta::srRecusada;
    }
    return r;
}

} // namespace nfseresposta

const TNFSeResposta::TNota* TNFSeResposta::PrimeiraNotaNumerada() const
{
    for (const TNota& nota : Notas) {
        if (!nota.Numero.isEmpty())
            return &nota;
    }
    return nullptr;
}

TNFSeResposta TNFSeResposta::Le(const QByteArray& resposta)
{
    using namespace nfseresposta;
    if (resposta.trimmed().isEmpty())
        throw EKxError(QStringLiteral("XML de retorno vazio."));
    TDoc doc = nfseresposta::Le(resposta);
    if (!doc)
        throw EKxError(QStringLiteral("-A resposta da prefeitura não é um XML."));
    xmlNodePtr raiz = xmlDocGetRootElement(doc.get());
    // What is searched: the envelope's body, or the answer itself.
    xmlNodePtr alvo = raiz;
    TDoc interno(nullptr, &xmlFreeDoc);
    if (Nome(raiz, "Envelope")) {
        xmlNodePtr corpo = PrimeiroElemento(raiz);
        while (corpo && !Nome(corpo, "Body"))
            corpo = xmlNextElementSibling(corpo);
        xmlNodePtr operacao = PrimeiroElemento(corpo);
        if (!operacao)
            throw EKxError(QStringLiteral("XML de retorno vazio."));
        if (Nome(operacao, "Fault")) {
            QString motivo = Texto(operacao, "faultstring");
            if (motivo.isEmpty())
                motivo = Texto(operacao, "Text");
            TNFSeResposta recusa;
            recusa.Xml = resposta;
            recusa.Mensagens << QStringLiteral("SOAP-") + motivo;
            return recusa;
        }
        alvo = corpo;
        // An answer carried as escaped text in the operation's result.
        xmlNodePtr folha = operacao;
        while (PrimeiroElemento(folha))
            folha = PrimeiroElemento(folha);
        const QByteArray texto = Conteudo(folha).toUtf8();
        if (texto.startsWith('<')) {
            // The text was read out of the envelope and is UTF-8 now, whatever
            // its own declaration says (Campinas declares ISO-8859-1).
            interno = nfseresposta::Le(texto, "UTF-8");
            if (!interno)
                throw EKxError(QStringLiteral("-A resposta da prefeitura não é um XML."));
            alvo = xmlDocGetRootElement(interno.get());
        } else if (folha == operacao && texto.trimmed().isEmpty()) {
            throw EKxError(QStringLiteral("XML de retorno vazio."));
        }
    }

    if (Nome(alvo, "RetornoEnvioLoteRPS") || Nome(alvo, "RetornoConsulta") || Nome(alvo, "RetornoConsultaLote"))
        return LeSaoPaulo(alvo, resposta);
    if (Nome(alvo, "retorno"))
        return LeIpm(alvo, resposta);

    TNFSeResposta r;
    r.Xml = resposta;
    // The whole answer is searched, its root included.
    xmlNode topo{};
    topo.children = alvo;
    xmlNodePtr proximo = alvo->next;
    alvo->next = nullptr;
    QList<xmlNodePtr> mensagens;
    Todos(&topo, "MensagemRetorno", mensagens);
    for (xmlNodePtr m : mensagens) {
        QString linha = Texto(m, "Codigo") + QLatin1Char('-') + Texto(m, "Mensagem");
        const QString correcao = Texto(m, "Correcao");
        if (!correcao.isEmpty())
            linha += QStringLiteral(" (") + correcao + QLatin1Char(')');
        r.Mensagens << linha;
    }
    r.Protocolo = Texto(&topo, "Protocolo");
    QList<xmlNodePtr> notas;
    Todos(&topo, "InfNfse", notas);
    for (xmlNodePtr inf : notas) {
        TNota nota;
        // The note's own number, not the RPS's inside IdentificacaoRps.
        for (xmlNodePtr f = inf->children; f; f = f->next) {
            if (Nome(f, "Numero"))
                nota.Numero = Conteudo(f);
            else if (Nome(f, "CodigoVerificacao"))
                nota.CodigoVerificacao = Conteudo(f);
            else if (Nome(f, "DataEmissao"))
                nota.DataEmissao = Conteudo(f);
            else if (Nome(f, "Competencia"))
                nota.Competencia = Conteudo(f);
        }
        // ABRASF 2 keeps the period inside the RPS declaration.
        if (nota.Competencia.isEmpty())
            nota.Competencia = Texto(inf, "Competencia");
        xmlNodePtr inteira = inf->parent;
        if (Nome(inteira, "Nfse") && Nome(inteira->parent, "CompNfse"))
            inteira = inteira->parent;
        nota.Xml = Serializa(inteira ? inteira : inf);
        r.Notas << nota;
    }
    const QString situacao = Texto(&topo, "Situacao");
    alvo->next = proximo;

    if (r.PrimeiraNotaNumerada())
        r.Situacao = srEmitida;
    else if (!r.Protocolo.isEmpty() && r.Mensagens.isEmpty())
        r.Situacao = srAceita;
    else if (r.Mensagens.isEmpty() && (situacao == QLatin1String("1") || situacao == QLatin1String("2")))
        r.Situacao = srEmProcessamento;
    else
        r.Situacao = srRecusada;
    return r;
}
