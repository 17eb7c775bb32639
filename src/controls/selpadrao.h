#pragma once

#include "formpadraogeral.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class TKxClientDataSet;
class TKxDataSet;

// A multiple-selection list over any SELECT: the user ticks rows and, on Ok,
// the ticked keys are written into a destination data set the caller owns,
// inserting the new ones and deleting the shown ones no longer ticked. Saving
// the destination is left to the caller.
//
//   TSelPadrao sel;
//   sel.Sql = "SELECT PK_COOPERADOR, NOME, LOGIN FROM WFCOOPERADOR";
//   sel.Campos = "NOME,LOGIN"; sel.Titulos = "Cooperador,Login";
//   sel.CampoOrigem = "PK_COOPERADOR"; sel.CampoDestino = "FK_COOPERADOR";
//   sel.QueryDestino = membros;
//   sel.Prepara();
//   sel.exec();
class TSelPadrao : public TFormPadraoGeral {
    Q_OBJECT
public:
    explicit TSelPadrao(QWidget* parent = nullptr);
    ~TSelPadrao() override;

    QString Titulo;        // the form's caption, when given
    QString Sql;           // the list's statement
    QString Campos;        // comma text of the columns to show
    QString Titulos;       // comma text of their titles
    QString CampoOrigem;   // key column of the list
    QString CampoDestino;  // column of the destination that holds the key
    TKxClientDataSet* QueryDestino = nullptr;  // open, owned by the caller

    // Opens the list and ticks the rows already in the destination.
    void Prepara();
    // Ticks exactly the rows whose key is in the destination.
    void MarcaSelecionados();
    // The keys of the ticked rows joined with commas, in tick order.
    QString ListaSelecionados() const;
    // Ok: the destination gets the ticked keys it lacks and loses the rows of
    // shown keys that are no longer ticked. Keys the list does not show stay.
    void AplicaSelecao();

    int RowCount() const { return m_keys.size(); }
    QString KeyAt(int row) const { return m_keys.value(row); }
    bool Marcado(int row) const;
    // Ticks or unticks a row as a click on its check does.
    void SetMarcado(int row, bool marcado);

    // Delphi-style comma text: items split by commas and blanks, double quotes keep an item whole.
    static QStringList SplitCommaText(const QString& text);

    QTableWidget* dbg;
    TKxDataSet* qOrigem;
    QPushButton* KxButton1;  // &Ok
    QPushButton* KxButton2;  // &Cancelar

protected:
    void FormShow() override;
    void KxButton1Click();
    void KxButton2Click();

private:
    void CheckDestino() const;
    void ItemChanged(QTableWidgetItem* item);

    QStringList m_keys;       // CampoOrigem as text, per row
    QVariantList m_values;    // CampoOrigem as read, per row
    QList<int> m_tickOrder;   // ticked rows, in the order they were ticked
    bool m_filling = false;
};
