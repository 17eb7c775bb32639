#pragma once

#include <QString>
#include <QStringList>

class TContagemEstoque;

// The processes of the simple inventories: one count at one place, launched
// by a user and processed by one of his superiors, adjusting each product to
// the counted quantity at the average cost. Messages go to the lines given,
// or through the message sink; progress through the wait sink.
class TContagemEstoqueSimplesHandle final {
public:
    // Whether the logged user is registered as a superior of the launcher: no
    // one processes his own inventory.
    static bool UsuarioPodeProcessar(int lancador);
    // The place's type and company; false when the place does not exist.
    static bool DadosLocal(int local, QString& tipo, int& empresa);
    // Each item's Contagem3 := the place's balance now; the inventory is not saved.
    static void MostraSaldos(TContagemEstoque* inventario);
    // Creates one inventory per run of rows of the same place (heading in row
    // 1; columns place, product, date, quantity, responsible from column 2).
    // Every cell is read first: a bad one refuses the whole import, naming its
    // row. A place of another company imports nothing and lists the
    // companies to use. All inventories are saved in one transaction; the
    // number made is answered.
    static int ImportarPlanilha(const QString& arquivo);
    // Adjusts every item to its count at the balance of now, in one
    // transaction with the inventory's status 3. With linhas, messages are
    // added there and no question is asked.
    static void ProcessarInventario(TContagemEstoque* inventario, QStringList* linhas = nullptr);
    // Release (status 1 to 2) or its reversal (2 to 1), by the launcher only;
    // the line that says what happened, empty when the status does not fit.
    static QString Liberar(int inventario, bool estorno);
    // The description of a new inventory typed on the screen, with the logged user's login.
    static QString DescricaoNovo();
    // The statement of the inventory screen's search (inventories of the
    // session company's places), returning "ID".
    static QString SqlPesquisa();
    // The text of the list of errors as one comma-delimited line, items with
    // blanks or control characters quoted.
    static QString TextoDelimitado(const QStringList& itens);
};
