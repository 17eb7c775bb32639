#pragma once

#include "sqlcomando.h"

#include <QString>
#include <QStringList>

// The door of the order/note complements register: its search, the link
// kinds as the screen offers and lists them, and the restriction of the
// formula look-ups by the note operation's fiscal automation.
class TPedidoNotaComplementoFacade final {
public:
    TPedidoNotaComplementoFacade() = delete;

    static TSqlComando SqlPesquisa();

    // The kinds as the combo offers them, kind 1 first.
    static QStringList ItensTipoLink();
    // The kind of a combo text; 0 when none.
    static int TipoDoItem(const QString& item);
    // What the links grid shows for a kind: its name for 1 to 12, the code
    // itself for the others.
    static QString TextoGradeTipoLink(int tipo);

    // The condition of the formula look-up for the operation: the formulas
    // of its fiscal automation when the operation uses it ("1"), otherwise
    // none. pessoaFisica picks the natural persons' formula.
    static QString CondicaoFormula(int operacao, bool pessoaFisica);
};
