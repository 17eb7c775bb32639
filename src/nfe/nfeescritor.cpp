#include "nfeescritor.h"

#include "nfedocumento.h"
#include "nfeleiaute.h"

#include "kxexception.h"

#include <libxml/tree.h>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

namespace nfeescritor {

// The note as a tree whose children sort themselves: by their place in the
// schema, then by repetition (items, duplicates, referenced documents).
struct TNo {
    QByteArray Tag;
    QString Texto;
    std::vector<std::pair<QByteArray, QString>> Atributos;
    std::map<std::pair<int, int>, std::unique_ptr<TNo>> Filhos;

    TNo* Filho(int ordem, int repeticao, const QByteArray& tag)
    {
        std::unique_ptr<TNo>& filho = Filhos[{ordem, repeticao}];
        if (!filho) {
            filho = std::make_unique<TNo>();
            filho->Tag = tag;
        }
        return filho.get();
    }
};

// One repetition counter per level that repeats: the item and the part.
struct TRepeticao {
    int Item = -1;          // "det" repetition, -1 outside an item
    QByteArray CaminhoParte; // path of the part's group, empty outside a part
    int Parte = -1;
};

// Where a refused field is: " do item 3" inside an item, nothing on the note.
QString OndeEsta(int item)
{
    return item >= 0 ? QStringLiteral(" do item %1").arg(item + 1) : QString();
}

QString NomeDoCampo(const TNfeCampo& campo, const TNfeLimiteTexto* limite)
{
    const QByteArray caminho(campo.Caminho);
    const QString tag = QString::fromLatin1(caminho.mid(caminho.lastIndexOf('/') + 1));
    return limite ? QStringLiteral("\"%1\" (%2)").arg(QString::fromUtf8(limite->Rotulo), tag)
                  : QStringLiteral("\"%1\"").arg(QString::fromLatin1(campo.Nome));
}

// Refuses, naming the field, a text the layout cannot hold: a control
// character anywhere, and in a free text a character beyond Latin-1, a line
// break or more characters than the element takes.
void ConfereTexto(const TNfeCampo& campo, const QString& texto, int item)
{
    const TNfeLimiteTexto* limite = TNfeLeiaute::LimiteTexto(campo);
    for (const QChar c : texto) {
        const ushort u = c.unicode();
        const bool controle = u < 0x20 && u != '\t' && u != '\n' && u != '\r';
        if (controle || u == 0xFFFE || u == 0xFFFF)
            throw EKxError(QStringLiteral("-O campo %1%2 da NF-e contém um caractere inválido (código %3).")
                               .arg(NomeDoCampo(campo, limite), OndeEsta(item))
                               .arg(u));
        if (!limite)
            continue;
        if (u == '\n' || u == '\r')
            throw EKxError(QStringLiteral("-O campo %1%2 da NF-e contém uma quebra de linha, que a NF-e não aceita.")
                               .arg(NomeDoCampo(campo, limite), OndeEsta(item)));
        if (u == '\t')
            throw EKxError(QStringLiteral("-O campo %1%2 da NF-e contém uma tabulação, que a NF-e não aceita.")
                               .arg(NomeDoCampo(campo, limite), OndeEsta(item)));
        if (u > 0xFF)
            throw EKxError(QStringLiteral("-O campo %1%2 da NF-e contém o caractere \"%3\", que a NF-e não aceita.")
                               .arg(NomeDoCampo(campo, limite), OndeEsta(item),
                                    c.isSurrogate() ? texto.mid(texto.indexOf(c), 2) : QString(c)));
    }
    if (limite && texto.size() > limite->Tamanho)
        throw EKxError(QStringLiteral("-O campo %1%2 da NF-e tem %3 caracteres; o limite é %4.")
                           .arg(NomeDoCampo(campo, limite), OndeEsta(item))
                           .arg(texto.size())
                           .arg(limite->Tamanho));
}

// The subgroups the item's situation codes choose ("*" of the field table).
struct TGrupos {
    QByteArray Icms;
    QByteArray Ipi;
    QByteArray Pis;
    QByteArray Cofins;
};

QString Texto(const TNfeDocumento::TValores& valores, const char* nome)
{
    return valores.value(TNfeLeiaute::Campo(QString::fromLatin1(nome))).Texto;
}

TGrupos GruposDoItem(const TNfeDocumento::TValores& valores)
{
    TGrupos grupos;
    grupos.Icms = TNfeLeiaute::GrupoIcms(Texto(valores, "CST_N12"), Texto(valores, "CSOSN_N12a"));
    grupos.Ipi = TNfeLeiaute::GrupoIpi(Texto(valores, "CST_O09"));
    grupos.Pis = TNfeLeiaute::GrupoPisCofins("PIS", Texto(valores, "CST_Q06"));
    grupos.Cofins = TNfeLeiaute::GrupoPisCofins("COFINS", Texto(valores, "CST_S06"));
    return grupos;
}

// The concrete path of a field in this item, or empty when the chosen
// subgroup does not hold it (or no subgroup was chosen).
QByteArray Resolve(const QByteArray& caminho, const TGrupos* grupos)
{
    struct TEscolha {
        const char* Prefixo;
        QByteArray TGrupos::*Grupo;
    };
    static const TEscolha escolhas[] = {
        {"det/imposto/ICMS/", &TGrupos::Icms},
        {"det/imposto/IPI/", &TGrupos::Ipi},
        {"det/imposto/PIS/", &TGrupos::Pis},
        {"det/imposto/COFINS/", &TGrupos::Cofins},
    };
    for (const TEscolha& escolha : escolhas) {
        if (!caminho.startsWith(escolha.Prefixo))
            continue;
        const QByteArray grupo = grupos ? grupos->*escolha.Grupo : QByteArray();
        if (grupo.isEmpty())
            return {};  // without its situation code the whole group stays out
        QByteArray resolvido = caminho;
        const int asterisco = resolvido.indexOf('*');
        if (asterisco >= 0)
            resolvido.replace(asterisco, 1, grupo);
        return TNfeLeiaute::Ordem(resolvido) >= 0 ? resolvido : QByteArray();
    }
    return caminho;
}

void Coloca(TNo* raiz, const TNfeCampo& campo, const TNfeDocumento::TValor& valor,
            const TGrupos* grupos, const TRepeticao& repeticao)
{
    if (valor.Texto.isEmpty() && !valor.Forcado)
        return;
    const QByteArray caminho = Resolve(QByteArray(campo.Caminho), grupos);
    if (caminho.isEmpty())
        return;
    ConfereTexto(campo, valor.Texto, repeticao.Item);

    TNo* no = raiz;
    int inicio = 0;
    for (;;) {
        const int barra = caminho.indexOf('/', inicio);
        const QByteArray segmento = caminho.mid(inicio, barra < 0 ? -1 : barra - inicio);
        if (segmento.startsWith('@')) {
            no->Atributos.emplace_back(segmento.mid(1), valor.Texto);
            return;
        }
        const QByteArray prefixo = barra < 0 ? caminho : caminho.left(barra);
        int vez = 0;
        if (prefixo == "det")
            vez = repeticao.Item;
        else if (prefixo == repeticao.CaminhoParte)
            vez = repeticao.Parte;
        no = no->Filho(TNfeLeiaute::Ordem(prefixo), vez, segmento);
        if (barra < 0) {
            no->Texto = valor.Texto;
            return;
        }
        inicio = barra + 1;
    }
}

void ColocaRegistro(TNo* raiz, const TNfeDocumento::TRegistro& registro, const TGrupos* grupos, int item)
{
    TRepeticao repeticao;
    repeticao.Item = item;
    for (auto it = registro.Valores.cbegin(); it != registro.Valores.cend(); ++it)
        Coloca(raiz, *it.key(), it.value(), grupos, repeticao);
    for (int i = 0; i < registro.Partes.size(); ++i) {
        const TNfeDocumento::TParte& parte = registro.Partes[i];
        repeticao.CaminhoParte = TNfeDocumento::CaminhoDaParte(parte.Grupo);
        repeticao.Parte = i + 1;  // values set outside any part keep repetition 0, before them
        for (auto it = parte.Valores.cbegin(); it != parte.Valores.cend(); ++it)
            Coloca(raiz, *it.key(), it.value(), grupos, repeticao);
    }
}

void Emite(TNo& no, xmlNodePtr destino, xmlNsPtr ns)
{
    // Values come from hashes: sorting the attributes keeps the same note the same bytes.
    std::sort(no.Atributos.begin(), no.Atributos.end());
    for (const auto& [nome, texto] : no.Atributos)
        xmlNewProp(destino, reinterpret_cast<const xmlChar*>(nome.constData()),
                   reinterpret_cast<const xmlChar*>(texto.toUtf8().constData()));
    for (const auto& [chave, filho] : no.Filhos) {
        const xmlChar* tag = reinterpret_cast<const xmlChar*>(filho->Tag.constData());
        if (filho->Filhos.empty() && filho->Atributos.empty()) {
            // xmlNewTextChild escapes "&", "<" and ">": the one place text is escaped.
            const QByteArray texto = filho->Texto.toUtf8();
            xmlNewTextChild(destino, ns, tag, reinterpret_cast<const xmlChar*>(texto.constData()));
        } else {
            Emite(*filho, xmlNewChild(destino, ns, tag, nullptr), ns);
        }
    }
}

struct TLiberaDoc {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

} // namespace nfeescritor

QByteArray TNfeEscritor::Escreve(const TNfeDocumento& documento)
{
    nfeescritor::TNo infNFe;
    infNFe.Tag = "infNFe";
    nfeescritor::ColocaRegistro(&infNFe, documento.Nota(), nullptr, -1);
    const QVector<TNfeDocumento::TRegistro>& itens = documento.Itens();
    for (int i = 0; i < itens.size(); ++i) {
        const nfeescritor::TGrupos grupos = nfeescritor::GruposDoItem(itens[i].Valores);
        nfeescritor::ColocaRegistro(&infNFe, itens[i], &grupos, i);
    }

    std::unique_ptr<xmlDoc, nfeescritor::TLiberaDoc> doc(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    xmlNodePtr raiz = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>("NFe"));
    xmlNsPtr ns = xmlNewNs(raiz, reinterpret_cast<const xmlChar*>(Namespace), nullptr);
    xmlSetNs(raiz, ns);
    xmlDocSetRootElement(doc.get(), raiz);
    nfeescritor::Emite(infNFe, xmlNewChild(raiz, ns, reinterpret_cast<const xmlChar*>("infNFe"), nullptr), ns);

    xmlChar* memoria = nullptr;
    int tamanho = 0;
    xmlDocDumpMemoryEnc(doc.get(), &memoria, &tamanho, "UTF-8");
    if (!memoria)
        throw EKxError(QStringLiteral("Não foi possível escrever o XML da NF-e."));
    QByteArray xml(reinterpret_cast<const char*>(memoria), tamanho);
    xmlFree(memoria);
    return xml;
}
