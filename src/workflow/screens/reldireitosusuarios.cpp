/*
 * Builds and prints one user's rights summary. Carrega reads three things: the user's name and
 * login, every activity granted through his cells, and his levels. The insert, change and delete
 * values of each activity come from that grant's XML parameters. Cabecalho prints the title block
 * and sets the line counter, and Corpo prints the body from what Carrega read, one block per cell.
 * PrintReport runs the three in that order, because Corpo depends on both the loaded data and the
 * counter Cabecalho leaves.
 */
#include "reldireitosusuarios.h"

#include "grxmlprop.h"
#include "grxmlreader.h"
#include "kxdataset.h"
#include "kxdateutils.h"
#include "kxfield.h"

#include <QDate>
#include <QStringList>

namespace reldireitosusuarios {

// Page width in columns; every rule drawn by Regua and Cabecalho spans columns 0 to this.
constexpr int kColunas = 120;
// Past this line a row starts a new page.
constexpr int kUltimaLinha = 60;

// Text of the named column in the query's current row.
QString Campo(TKxDataSet* query, const QString& name)
{
    return query->FieldByName(name)->AsString();
}

// Value of the property at a dotted path, or an empty text when the reader has no such property.
QString ValorXml(TGRXMLReader* reader, const QString& path)
{
    TGRXMLProp* prop = reader->FindProp(path);
    return prop ? prop->Value() : QString();
}

} // namespace reldireitosusuarios

using namespace reldireitosusuarios;

// One reader is made here and reused for each grant's parameters. It is set up and activated once,
// so Carrega only has to clear it and load the text of each row.
TRelDireitosUsuarios::TRelDireitosUsuarios() : m_parametros(std::make_unique<TGRXMLReader>())
{
    m_parametros->SetCreateOnSeek(true);
    m_parametros->SetActive(true);
}

TRelDireitosUsuarios::~TRelDireitosUsuarios() = default;

// The previous run is cleared first, so an unknown user, or one without cells or levels, gets
// empty results instead of those of the user read before.
void TRelDireitosUsuarios::Carrega()
{
    m_nome.clear();
    m_login.clear();
    m_direitos.clear();
    m_alcadas.clear();

    // Name and login from the user himself, so that a user without cells still gets them.
    {
        std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(
            QStringLiteral("SELECT NOME, LOGIN FROM WFCOOPERADOR WHERE PK_COOPERADOR = :COOPERADOR")));
        query->SetParamByName(QStringLiteral("COOPERADOR"), m_idCooperador);
        query->Open();
        // An unknown user leaves name and login empty. The rights query below then returns no
        // rows, since it joins from the same user key.
        if (!query->IsEmpty()) {
            m_nome = Campo(query.get(), QStringLiteral("NOME"));
            m_login = Campo(query.get(), QStringLiteral("LOGIN"));
        }
    }

    // Activities below a menu option of a module: those without a parent and a
    // grandparent are groups, not rights.
    std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(QStringLiteral(
        "SELECT C.NOME, C.LOGIN, CE.NOME AS CELULA, A.NOME AS DIREITO, MO.NOME AS MODULO, "
        "CA.PARAMETROS, CAST('' AS CHAR(3)) AS INSERIR, CAST('' AS CHAR(3)) AS ALTERAR, "
        "CAST('' AS CHAR(3)) AS EXCLUIR "
        "FROM WFCOOPERADOR C "
        "JOIN WFCELULACOOPERADOR CC ON CC.FK_COOPERADOR = C.PK_COOPERADOR "
        "JOIN WFCELULA CE ON CE.PK_CELULA = CC.FK_CELULA "
        "JOIN WFCELULAATIVIDADE CA ON CA.FK_CELULA = CE.PK_CELULA "
        "JOIN WFATIVIDADE A ON A.PK_ATIVIDADE = CA.FK_ATIVIDADE "
        "JOIN WFATIVIDADE OP ON OP.PK_ATIVIDADE = A.FK_ATIVIDADE "
        "JOIN WFATIVIDADE MO ON MO.PK_ATIVIDADE = OP.FK_ATIVIDADE "
        "WHERE C.PK_COOPERADOR = :COOPERADOR "
        "ORDER BY CE.NOME, CE.PK_CELULA, MO.ORDEM, MO.NOME, OP.ORDEM, A.ORDEM, A.NOME")));
    // The ORDER BY puts all rows of one cell next to each other, which Corpo relies on to print a
    // single header per cell.
    query->SetParamByName(QStringLiteral("COOPERADOR"), m_idCooperador);
    query->Open();
    for (query->First(); !query->Eof(); query->Next()) {
        TDireito direito;
        direito.Celula = Campo(query.get(), QStringLiteral("CELULA"));
        direito.Modulo = Campo(query.get(), QStringLiteral("MODULO"));
        direito.Direito = Campo(query.get(), QStringLiteral("DIREITO"));
        const QString parametros = Campo(query.get(), QStringLiteral("PARAMETROS"));
        // Cleared on every row, so a grant with blank parameters yields empty insert, change and
        // delete values instead of keeping the previous row's.
        m_parametros->Clear();
        if (!parametros.trimmed().isEmpty())
            m_parametros->SetXMLText(parametros);
        // A property missing from the parameters gives an empty text, printed as a blank under its
        // column.
        direito.Inserir = ValorXml(m_parametros.get(), QStringLiteral("Definicoes.Inclusao"));
        direito.Alterar = ValorXml(m_parametros.get(), QStringLiteral("Definicoes.Alteracao"));
        direito.Excluir = ValorXml(m_parametros.get(), QStringLiteral("Definicoes.Exclusao"));
        m_direitos.append(direito);
    }

    std::unique_ptr<TKxDataSet> alcadas(TKxDataSet::CreateQuery(QStringLiteral(
        "SELECT AL.DESCRICAO FROM WFALCADA AL "
        "JOIN WFALCADACOOPERADOR AC ON AC.FK_ALCADA = AL.PK_ALCADA "
        "WHERE AC.FK_COOPERADOR = :COOPERADOR ORDER BY AL.PK_ALCADA")));
    alcadas->SetParamByName(QStringLiteral("COOPERADOR"), m_idCooperador);
    alcadas->Open();
    QStringList descricoes;
    for (alcadas->First(); !alcadas->Eof(); alcadas->Next())
        descricoes << Campo(alcadas.get(), QStringLiteral("DESCRICAO"));
    // Levels come in key order. With none, the joined text is empty and Corpo prints no levels
    // line.
    m_alcadas = descricoes.join(QStringLiteral(", "));
}

// Every print position is taken from this counter, and each call moves one line down.
void TRelDireitosUsuarios::ProximaLinha()
{
    ++m_linha;
}

// Moves down one line and draws a full-width rule on it.
void TRelDireitosUsuarios::Regua()
{
    ProximaLinha();
    DrawLine(m_linha, 0, m_linha, kColunas);
}

void TRelDireitosUsuarios::Cabecalho()
{
    DrawLine(3, 0, 3, kColunas);
    PrintTextBold(5, 40, QStringLiteral("Resumo das Permissões do Usuário"));
    PrintText(7, 3, QStringLiteral("Emissão: ") + KxDateToStr(QDate::currentDate()));
    m_linha = 7;
}

void TRelDireitosUsuarios::Corpo()
{
    ProximaLinha();
    ProximaLinha();
    PrintText(m_linha, 3, QStringLiteral("Nome do usuario: ") + m_nome);
    ProximaLinha();
    PrintText(m_linha, 3, QStringLiteral("Login: ") + m_login);

    // The levels line, with a rule above it, appears only when the user has at least one level.
    if (!m_alcadas.isEmpty()) {
        Regua();
        ProximaLinha();
        PrintText(m_linha, 3, QStringLiteral("Alçada(s) do Usuário: ") + m_alcadas);
    }

    // A new cell block starts whenever the cell name differs from the previous row's. The primeira
    // flag forces a block for the first row even when its cell name is empty.
    QString celulaAnterior;
    bool primeira = true;
    for (const TDireito& direito : m_direitos) {
        if (primeira || direito.Celula != celulaAnterior) {
            // A cell header takes five lines: a rule, the cell name, a rule, the column titles and
            // a rule. The activity row follows on the next line.
            Regua();
            ProximaLinha();
            PrintText(m_linha, 3, QStringLiteral("Celula: ") + direito.Celula);
            Regua();
            ProximaLinha();
            PrintText(m_linha, 5, QStringLiteral("Modulo"));
            PrintText(m_linha, 30, QStringLiteral("Opção"));
            PrintText(m_linha, 80, QStringLiteral("Inserir | Alterar | Excluir"));
            Regua();
        }
        primeira = false;
        celulaAnterior = direito.Celula;
        ProximaLinha();
        PrintText(m_linha, 5, direito.Modulo);
        PrintText(m_linha, 30, direito.Direito);
        // The values start at column 83, under the "Inserir | Alterar | Excluir" title at 80, with
        // spacing in the separators to line them up with the title's bars.
        PrintText(m_linha, 83, direito.Inserir + QStringLiteral("  |   ") + direito.Alterar + QStringLiteral("   | ")
                                   + direito.Excluir);
        if (m_linha > kUltimaLinha) {
            NewPage();
            m_linha = 1;
        }
    }
}

// Loads the data before printing, so Corpo always works on the current IdCooperador.
void TRelDireitosUsuarios::PrintReport()
{
    Carrega();
    Cabecalho();
    Corpo();
}
