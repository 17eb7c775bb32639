/*
 * Parses a text of code tables and the rules that point into them, and answers look-ups on both.
 * Carrega reads line by line: a line with "#" opens a table, optionally as an alias sharing
 * another table's list, and other "CODE=description @RULE ..." lines add "COD_CODE=description" to
 * the open table and extend each named rule through AdicionaRegra. A rule is one string
 * "NAME=TABLES|CODES", both parts comma-separated. Table names are stored upper case; rule names
 * are compared without case.
 */
#include "kxcodetables.h"

#include <QRegularExpression>

namespace KxCodeTablesImpl {

const QString kCrLf = QStringLiteral("\r\n");
const QString kPrefixo = QStringLiteral("COD_");

// Name and value of a "NAME=VALUE" entry.
QString NomeEntrada(const QString& entrada)
{
    const qsizetype igual = entrada.indexOf(u'=');
    return igual < 0 ? entrada : entrada.left(igual);
}

QString ValorEntrada(const QString& entrada)
{
    const qsizetype igual = entrada.indexOf(u'=');
    return igual < 0 ? QString() : entrada.mid(igual + 1);
}

bool ContemItem(QStringView lista, QStringView item)
{
    // Whole items, compared with case.
    for (QStringView parte : lista.split(u','))
        if (parte == item)
            return true;
    return false;
}

} // namespace KxCodeTablesImpl

// Only the tables; the rule list stays.
void TKxCodeTables::Limpa()
{
    // Aliases share their list: the shared pointer frees it once.
    m_tabelas.clear();
}

const TKxCodeTables::TTabela* TKxCodeTables::Tabela(const QString& nome) const
{
    // Carrega stores names upper case, so the key is trimmed and upper-cased; the first match
    // wins.
    const QString chave = nome.trimmed().toUpper();
    for (const TTabela& t : m_tabelas)
        if (t.Nome == chave)
            return &t;
    return nullptr;
}

int TKxCodeTables::IndexOfRegra(const QString& regra) const
{
    // Matched on the part before "=", trimmed, without case; the first match wins.
    const QString chave = regra.trimmed();
    for (int i = 0; i < m_regras.size(); ++i) {
        if (KxCodeTablesImpl::NomeEntrada(m_regras.at(i)).compare(chave, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void TKxCodeTables::AdicionaRegra(const QString& regra, const QString& tabela, const QString& codigo)
{
    const int i = IndexOfRegra(regra);
    if (i < 0) {
        // Rule "@A", table "#T" and code "7" give "@A=#T|7".
        m_regras.append(regra + u'=' + tabela + u'|' + codigo);
        return;
    }
    // "@A=#T|7" with table "#U" and code "8" becomes "@A=#U,#T|7,8".
    QString valor = KxCodeTablesImpl::ValorEntrada(m_regras.at(i));
    const qsizetype barra = valor.indexOf(u'|');
    // Tables are matched as whole names: "#OCORRENCIA" is not "#OCORRENCIA1".
    if (!KxCodeTablesImpl::ContemItem(QStringView(valor).left(barra < 0 ? valor.size() : barra), tabela))
        valor = tabela + u',' + valor;
    // Codes are matched as text, as the rule lookups do: "1" is already in "10".
    if (!valor.contains(codigo))
        valor += u',' + codigo;
    m_regras[i] = regra + u'=' + valor;
}

void TKxCodeTables::Carrega(const QString& texto)
{
    // A load replaces all rules and tables.
    m_regras.clear();
    Limpa();
    int atual = -1;
    // Split on LF only; a CR left by CRLF text goes with trimmed().
    const QStringList linhas = texto.split(u'\n');
    for (QString linha : linhas) {
        // Anything after "//" is dropped, even inside a description.
        const qsizetype comentario = linha.indexOf(QLatin1String("//"));
        if (comentario >= 0)
            linha.truncate(comentario);
        linha = linha.trimmed();
        if (linha.isEmpty())
            continue;

        // Any line holding "#" is a header, upper-cased whole. In "NAME=OTHER", NAME shares
        // OTHER's list when OTHER is already known; an unknown OTHER gives NAME a list of its own.
        if (linha.contains(u'#')) {
            QString nome = linha.toUpper();
            std::shared_ptr<QStringList> entradas;
            QString original;
            const qsizetype igual = nome.indexOf(u'=');
            if (igual >= 0) {
                original = nome.mid(igual + 1).trimmed();
                nome = nome.left(igual).trimmed();
                if (const TTabela* t = Tabela(original))
                    entradas = t->Entradas;
            }
            // A table opened again takes more codes into the same list.
            atual = -1;
            for (int i = 0; i < int(m_tabelas.size()); ++i)
                if (m_tabelas[i].Nome == nome)
                    atual = i;
            // A reopened table keeps its list unless the header names a known table, whose list
            // then replaces it.
            if (atual >= 0) {
                if (entradas)
                    m_tabelas[atual].Entradas = entradas;
            } else {
                m_tabelas.push_back({nome, entradas ? entradas : std::make_shared<QStringList>()});
                atual = int(m_tabelas.size()) - 1;
            }
            // Each rule already listing the original table also gets the alias: with "@A=#T|7",
            // the header "#U=#T" turns it into "@A=#U,#T|7".
            if (entradas) {
                for (QString& regra : m_regras) {
                    const QString valor = KxCodeTablesImpl::ValorEntrada(regra);
                    const qsizetype barra = valor.indexOf(u'|');
                    const QStringView tabelas = QStringView(valor).left(barra < 0 ? valor.size() : barra);
                    if (KxCodeTablesImpl::ContemItem(tabelas, original) && !KxCodeTablesImpl::ContemItem(tabelas, nome))
                        regra = KxCodeTablesImpl::NomeEntrada(regra) + u'=' + nome + u',' + valor;
                }
            }
            continue;
        }

        // Entries before any header are dropped, as are lines without "=" or with an empty code.
        if (atual < 0)
            continue;
        const qsizetype igual = linha.indexOf(u'=');
        if (igual < 0)
            continue;
        const QString codigo = linha.left(igual).trimmed();
        if (codigo.isEmpty())
            continue;
        QString descricao = linha.mid(igual + 1);
        QString regras;
        // Everything from the first "@" is the rule part, upper-cased and cut to 200 characters;
        // the description before it is trimmed and cut to 200.
        const qsizetype arroba = descricao.indexOf(u'@');
        if (arroba >= 0) {
            regras = descricao.mid(arroba).toUpper().left(200);
            descricao.truncate(arroba);
        }
        descricao = descricao.trimmed().left(200);

        const TTabela& tabela = m_tabelas[atual];
        // The table is const here, but Entradas is a shared pointer, so the entry lands in the
        // list every alias shares.
        tabela.Entradas->append(KxCodeTablesImpl::kPrefixo + codigo + u'=' + descricao);

        static const QRegularExpression separadores(QStringLiteral("[,\\s]+"));
        // Split on commas and blanks; a missing "@" is added and a lone "@" skipped: "@A, B"
        // yields "@A" and "@B".
        for (QString regra : regras.split(separadores, Qt::SkipEmptyParts)) {
            if (!regra.startsWith(u'@'))
                regra.prepend(u'@');
            if (regra.size() > 1)
                AdicionaRegra(regra, tabela.Nome, codigo);
        }
    }
}

QStringList TKxCodeTables::NomesTabelas() const
{
    QStringList nomes;
    for (const TTabela& t : m_tabelas)
        nomes.append(t.Nome);
    return nomes;
}

QStringList TKxCodeTables::EntradasTabela(const QString& tabela) const
{
    const TTabela* t = Tabela(tabela);
    // A copy of the shared list; empty for an unknown table.
    return t ? *t->Entradas : QStringList();
}

QString TKxCodeTables::ValorRegra(const QString& regra) const
{
    const int i = IndexOfRegra(regra);
    return i < 0 ? QString() : KxCodeTablesImpl::ValorEntrada(m_regras.at(i));
}

QString TKxCodeTables::DescricaoCodigo(const QString& tabela, const QString& codigo) const
{
    const TTabela* t = Tabela(tabela);
    if (!t)
        return QString();
    // The entry's name is matched without case.
    const QString nome = KxCodeTablesImpl::kPrefixo + codigo;
    for (const QString& entrada : std::as_const(*t->Entradas)) {
        if (KxCodeTablesImpl::NomeEntrada(entrada).compare(nome, Qt::CaseInsensitive) == 0)
            return KxCodeTablesImpl::ValorEntrada(entrada);
    }
    return QString();
}

bool TKxCodeTables::ExisteTabela(const QString& tabela) const
{
    return Tabela(tabela) != nullptr;
}

QString TKxCodeTables::ItensTabela(const QString& tabela) const
{
    const TTabela* t = Tabela(tabela);
    if (!t)
        return QString();
    // One "code - description" line per entry, code cut to 10 and description to 300 characters,
    // joined with CRLF and no trailing break.
    QStringList itens;
    for (const QString& entrada : std::as_const(*t->Entradas)) {
        const QString codigo = KxCodeTablesImpl::NomeEntrada(entrada).mid(KxCodeTablesImpl::kPrefixo.size()).left(10);
        itens.append(codigo + QLatin1String(" - ") + KxCodeTablesImpl::ValorEntrada(entrada).left(300));
    }
    return itens.join(KxCodeTablesImpl::kCrLf);
}

QString TKxCodeTables::ChavesTabela(const QString& tabela) const
{
    const TTabela* t = Tabela(tabela);
    if (!t)
        return QString();
    QStringList chaves;
    for (const QString& entrada : std::as_const(*t->Entradas))
        chaves.append(KxCodeTablesImpl::NomeEntrada(entrada).mid(KxCodeTablesImpl::kPrefixo.size()).left(10));
    return chaves.join(KxCodeTablesImpl::kCrLf);
}

bool TKxCodeTables::CodigoNaRegra(const QString& regra, const QString& valor) const
{
    const QString v = valor.trimmed();
    if (v.isEmpty())
        return false;
    const int i = IndexOfRegra(regra);
    if (i < 0)
        return false;
    const QString conteudo = KxCodeTablesImpl::ValorEntrada(m_regras.at(i));
    const qsizetype barra = conteudo.indexOf(u'|');
    // Without "|", mid(0) takes the whole value. The value is found as a substring: with codes
    // "10,20", both "1" and "0" match.
    return QStringView(conteudo).mid(barra + 1).contains(v);
}
