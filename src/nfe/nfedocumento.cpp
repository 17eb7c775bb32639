/*
 * Builds an NF-e in memory as nested open scopes: a note, its items, and repeated parts inside the
 * note or an item. Each Inicia/Grava pair checks that the enclosing scope is open and no inner
 * scope is still pending, and raises naming the group or item otherwise. SetCampo and ForcaTag use
 * Destino to pick the open part, the item or the note from the field's layout path, and store
 * values keyed by the layout field's address. GravaNota hands the collected records to
 * TNfeEscritor and keeps the XML it returns.
 */
#include "nfedocumento.h"

#include "nfeescritor.h"

#include "kxexception.h"

namespace nfedocumento {

// Where each repeated part lives in the layout.
QByteArray CaminhoDaParte(const QString& grupo)
{
    // Each group maps to the element path its fields start with; Destino and DeItem compare field
    // paths against it, so a group missing here is refused by IniciaParte.
    if (grupo == QLatin1String("NREF"))
        return "ide/NFref";
    if (grupo == QLatin1String("DUP"))
        return "cobr/dup";
    if (grupo == QLatin1String("YA"))
        return "pag/detPag";
    if (grupo == QLatin1String("UB"))
        return "det/impostoDevol";
    return {};
}

bool DeItem(const QByteArray& caminho)
{
    // For example, "det/impostoDevol" makes UB a part that can only be opened inside an item.
    return caminho.startsWith("det/");
}

const TNfeCampo& CampoConhecido(const QString& nome)
{
    const TNfeCampo* campo = TNfeLeiaute::Campo(nome);
    // A name the layout does not know gives null, and the refusal names it.
    if (!campo)
        throw EKxError(QStringLiteral("-Campo \"%1\" não existe no leiaute da NF-e.").arg(nome));
    return *campo;
}

} // namespace nfedocumento

QByteArray TNfeDocumento::CaminhoDaParte(const QString& grupo)
{
    return nfedocumento::CaminhoDaParte(grupo);
}

TNfeDocumento::TNfeDocumento() = default;

void TNfeDocumento::Limpa()
{
    m_notaAberta = false;
    m_itemAberto = false;
    m_parteAberta = false;
    m_nota = {};
    m_itens.clear();
    m_item = {};
    m_parte = {};
    m_lote.clear();
}

void TNfeDocumento::IniciaNota()
{
    // A note begun while another is unposted discards the previous one and its last XML.
    Limpa();
    m_notaAberta = true;
}

QByteArray TNfeDocumento::GravaNota()
{
    if (!m_notaAberta)
        throw EKxError(QStringLiteral("-Nenhuma NF-e foi iniciada."));
    if (m_parteAberta)
        throw EKxError(QStringLiteral("-O grupo \"%1\" da NF-e não foi gravado.").arg(m_parte.Grupo));
    // The number is the next position: with two items posted, the open one is item 3.
    if (m_itemAberto)
        throw EKxError(QStringLiteral("-O item %1 da NF-e não foi gravado.").arg(m_itens.size() + 1));
    // Cleared first, so if Escreve raises, LoteNFe stays empty and the note stays open to be
    // corrected and posted again.
    m_lote.clear();
    m_lote = TNfeEscritor::Escreve(*this);
    m_notaAberta = false;
    return m_lote;
}

void TNfeDocumento::IniciaItem()
{
    if (!m_notaAberta)
        throw EKxError(QStringLiteral("-Nenhuma NF-e foi iniciada."));
    if (m_itemAberto)
        throw EKxError(QStringLiteral("-O item %1 da NF-e não foi gravado.").arg(m_itens.size() + 1));
    if (m_parteAberta)
        throw EKxError(QStringLiteral("-O grupo \"%1\" da NF-e não foi gravado.").arg(m_parte.Grupo));
    m_item = {};
    m_itemAberto = true;
}

void TNfeDocumento::GravaItem()
{
    if (!m_itemAberto)
        throw EKxError(QStringLiteral("-Nenhum item da NF-e foi iniciado."));
    if (m_parteAberta)
        throw EKxError(QStringLiteral("-O grupo \"%1\" da NF-e não foi gravado.").arg(m_parte.Grupo));
    m_itens.append(std::move(m_item));
    // Reset after the move so the next item never starts from a moved-from record.
    m_item = {};
    m_itemAberto = false;
}

void TNfeDocumento::IniciaParte(const QString& grupo)
{
    const QByteArray caminho = nfedocumento::CaminhoDaParte(grupo);
    // The group is checked before the note's state, so a misspelled group is reported as such even
    // with no note open.
    if (caminho.isEmpty())
        throw EKxError(QStringLiteral("-Grupo \"%1\" não existe no leiaute da NF-e.").arg(grupo));
    if (!m_notaAberta)
        throw EKxError(QStringLiteral("-Nenhuma NF-e foi iniciada."));
    if (m_parteAberta)
        throw EKxError(QStringLiteral("-O grupo \"%1\" da NF-e não foi gravado.").arg(m_parte.Grupo));
    // Decides where GravaParte appends the part; GravaItem refuses while a part is open, so an
    // item's part must be posted before its item.
    m_parteDoItem = nfedocumento::DeItem(caminho);
    if (m_parteDoItem && !m_itemAberto)
        throw EKxError(QStringLiteral("-O grupo \"%1\" da NF-e só existe dentro de um item.").arg(grupo));
    m_parte = {};
    m_parte.Grupo = grupo;
    m_parteAberta = true;
}

void TNfeDocumento::GravaParte(const QString& grupo)
{
    // The closing name must match the open group: IniciaParte("DUP") followed by GravaParte("YA")
    // raises.
    if (!m_parteAberta || m_parte.Grupo != grupo)
        throw EKxError(QStringLiteral("-O grupo \"%1\" da NF-e não foi iniciado.").arg(grupo));
    (m_parteDoItem ? m_item : m_nota).Partes.append(std::move(m_parte));
    m_parte = {};
    m_parteAberta = false;
}

TNfeDocumento::TValores* TNfeDocumento::Destino(const TNfeCampo& campo)
{
    const QByteArray caminho(campo.Caminho);
    // The trailing "/" makes only fields under the part's path go to it: with DUP open, a field
    // under "cobr/dup/" lands in the part, while one under "cobr/fat/" still goes to the note.
    if (m_parteAberta && caminho.startsWith(nfedocumento::CaminhoDaParte(m_parte.Grupo) + '/'))
        return &m_parte.Valores;
    if (nfedocumento::DeItem(caminho)) {
        if (!m_itemAberto)
            throw EKxError(QStringLiteral("-O campo \"%1\" da NF-e só existe dentro de um item.")
                               .arg(QString::fromLatin1(campo.Nome)));
        return &m_item.Valores;
    }
    // Reached only for fields outside any item path.
    if (!m_notaAberta)
        throw EKxError(QStringLiteral("-Nenhuma NF-e foi iniciada."));
    return &m_nota.Valores;
}

void TNfeDocumento::SetCampo(const QString& nome, const QString& texto)
{
    const TNfeCampo& campo = nfedocumento::CampoConhecido(nome);
    (*Destino(campo))[&campo].Texto = texto;
}

QString TNfeDocumento::Campo(const QString& nome) const
{
    const TNfeCampo& campo = nfedocumento::CampoConhecido(nome);
    // Reading looks where a write would have gone, innermost first.
    if (m_parteAberta) {
        const auto it = m_parte.Valores.constFind(&campo);
        if (it != m_parte.Valores.constEnd())
            return it->Texto;
    }
    if (m_itemAberto) {
        const auto it = m_item.Valores.constFind(&campo);
        if (it != m_item.Valores.constEnd())
            return it->Texto;
    }
    // Fields of items already posted are not looked at, and a field set nowhere gives empty text.
    return m_nota.Valores.value(&campo).Texto;
}

void TNfeDocumento::ForcaTag(const QString& nome, bool forcado)
{
    const TNfeCampo& campo = nfedocumento::CampoConhecido(nome);
    (*Destino(campo))[&campo].Forcado = forcado;
}
