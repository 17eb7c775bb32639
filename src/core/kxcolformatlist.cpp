/*
 * Keeps one record layout's columns, finds them by name, and moves their values to and from
 * fixed-width lines. A name lookup starts at the column after the last one found, so a record
 * filled in column order finds each name at the first try. Unknown names get a new column from Col
 * and AddCol, but only the cleared spare column from ColByName. SobrepoeLinha writes each column's
 * text straight into the line when it has exactly the column's width and splices it in otherwise;
 * LeLinha cuts each column's text back out of a line.
 */
#include "kxcolformatlist.h"

#include "kxformattext.h"

#include <cstring>

TKxColFormatList::TKxColFormatList(const QString& nome, TKxFormatText* engine)
    : m_nome(nome.trimmed().toUpper()),
      m_engine(engine),
      m_reserva(engine)
{
}

TKxColFormatList::~TKxColFormatList() = default;

int TKxColFormatList::IndexOfCol(const QString& nome) const
{
    const size_t n = m_cols.size();
    // Callers fill a record column after column, naming it as it is kept (upper
    // case, no blanks): the column after the last one found is tried first, by
    // its characters alone.
    if (m_proxima < n) {
        const QString& prevista = m_cols[m_proxima]->m_nome;
        if (prevista.size() == nome.size()
            && std::memcmp(prevista.constData(), nome.constData(), size_t(nome.size()) * sizeof(QChar)) == 0) {
            const int i = int(m_proxima);
            // After the last column it wraps to 0, so the next record's first column is the one
            // tried next.
            m_proxima = m_proxima + 1 < n ? m_proxima + 1 : 0;
            return i;
        }
    }
    QStringView chave(nome);
    // The hash and the comparisons below use the name without its surrounding blanks, the way
    // names are kept.
    if (!chave.isEmpty() && (chave.front().isSpace() || chave.back().isSpace()))
        chave = chave.trimmed();
    const size_t hash = KxColNameHash(chave);
    // Callers fill a record column after column: look after the last one found first.
    const size_t inicio = m_proxima < n ? m_proxima : 0;
    for (size_t k = 0; k < n; ++k) {
        size_t i = inicio + k;
        if (i >= n)
            i -= n;
        const TKxColFormat& col = *m_cols[i];
        // The hash only filters: an exact match of the characters is tried first, then a
        // case-insensitive comparison, so "valor" still finds the column kept as "VALOR".
        if (col.m_hash == hash
            && ((chave.size() == col.m_nome.size()
                 && std::memcmp(chave.utf16(), col.m_nome.utf16(), size_t(chave.size()) * sizeof(char16_t)) == 0)
                || chave.compare(col.m_nome, Qt::CaseInsensitive) == 0)) {
            m_proxima = i + 1 < n ? i + 1 : 0;
            return int(i);
        }
    }
    return -1;
}

TKxColFormat* TKxColFormatList::Col(const QString& nome)
{
    const int i = IndexOfCol(nome);
    if (i >= 0)
        return m_cols[size_t(i)].get();
    auto col = std::make_unique<TKxColFormat>(m_engine);
    col->SetNome(nome);
    m_cols.push_back(std::move(col));
    return m_cols.back().get();
}

TKxColFormat* TKxColFormatList::AddCol(const QString& nome, const QString& formato, int inicio, int fim)
{
    TKxColFormat* col = Col(nome);
    col->Formato = formato;
    col->Inicio = inicio;
    col->Fim = fim;
    return col;
}

TKxColFormat* TKxColFormatList::ColByName(const QString& nome)
{
    const int i = IndexOfCol(nome);
    if (i >= 0)
        return m_cols[size_t(i)].get();
    // It is cleared on every miss, so a value written under an earlier unknown name never reads
    // back.
    m_reserva.Limpa();
    return &m_reserva;
}

TKxColFormat* TKxColFormatList::GetCol(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_cols[size_t(index)].get();
}

void TKxColFormatList::Clear()
{
    m_cols.clear();
    m_proxima = 0;
}

void TKxColFormatList::ResetConstantes()
{
    for (const auto& col : m_cols)
        if (col->m_macro)
            col->RestauraPadrao();
}

int TKxColFormatList::LarguraLinha() const
{
    // Without an engine a line is 500 characters wide.
    return m_engine ? m_engine->LarguraLinha() : 500;
}

QString TKxColFormatList::FormataLinha(const QString& texto)
{
    QString linha = texto;
    const int largura = LarguraLinha();
    if (linha.size() < largura)
        linha.append(QString(largura - linha.size(), u' '));
    SobrepoeLinha(linha);
    return linha;
}

void TKxColFormatList::SobrepoeLinha(QString& linha)
{
    char16_t* base = reinterpret_cast<char16_t*>(linha.data());
    for (const auto& ptr : m_cols) {
        TKxColFormat& col = *ptr;
        const qsizetype pos = col.PosicaoInicial();
        const qsizetype tamanho = qMax(0, col.Tamanho());
        // The usual case: a text of the column's length written in place.
        if (pos + tamanho <= linha.size() && col.FormatTo(m_texto, base + pos))
            continue;
        // A column running past the line's end gets no pointer into the line, so nothing is
        // written beyond its storage.
        if (pos + tamanho > linha.size())
            col.FormatTo(m_texto);
        // A column beyond the end stands at its own position, not at the end.
        if (pos > linha.size())
            linha.append(QString(pos - linha.size(), u' '));
        // The column's whole width is replaced by the text, whatever the text's length.
        linha.remove(pos, tamanho);
        linha.insert(pos, m_texto);
        // Removing and inserting may move the line's storage, so the pointer is taken again before
        // the next column.
        base = reinterpret_cast<char16_t*>(linha.data());
    }
}

void TKxColFormatList::LeLinha(QStringView linha)
{
    for (const auto& ptr : m_cols) {
        TKxColFormat& col = *ptr;
        const qsizetype pos = col.PosicaoInicial();
        const qsizetype tamanho = qMax(0, col.Tamanho());
        // A column starting past the line's end reads an empty text; one running past the end gets
        // only what the line holds. For a 10-character line, a column at positions 8 to 12 (pos 7,
        // width 5) reads 3 characters.
        if (pos >= linha.size())
            col.SetTexto(QStringView());
        else
            col.SetTexto(linha.mid(pos, qMin(tamanho, linha.size() - pos)));
    }
}
