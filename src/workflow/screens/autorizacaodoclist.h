#pragma once

#include "kxvalues.h"

#include <QStringList>
#include <QTreeWidget>

#include <functional>

// The document list of the authorisation screens (lvDocInfo): one read-only
// row per document of the request, in report style, with the document key,
// its value and its information text kept on the row. With check boxes the
// user keeps or drops documents; the state image (0 waiting, 1 done or kept)
// is drawn in the first column.
class TAutorizacaoDocList final : public QTreeWidget {
    Q_OBJECT
public:
    TAutorizacaoDocList(const QStringList& colunas, bool checkBoxes, QWidget* parent = nullptr);

    bool CheckBoxes() const { return m_checkBoxes; }

    void AdicionaDocumento(qint64 idDoc, const QString& numDoc, const TKxDecimal& valor, const QString& infoDoc,
                           bool marcado);
    int Count() const { return topLevelItemCount(); }
    qint64 IdDoc(int row) const;
    TKxDecimal Valor(int row) const;
    QString InfoDoc(int row) const;
    bool Checked(int row) const;
    void SetChecked(int row, bool value);
    int StateIndex(int row) const;
    void SetStateIndex(int row, int index);
    // The row of the current item, -1 when none.
    int Selecionado() const;
    void Seleciona(int row);

    // Keys of the ticked rows, in list order.
    QList<qint64> Marcados() const;
    // Total of the ticked rows, or of every row; money (four places).
    TKxDecimal TotalMarcados() const;
    TKxDecimal Total() const;

    // A row's check changed or another row became current (-1: none).
    std::function<void(int row)> OnChange;

private:
    void AtualizaImagem(QTreeWidgetItem* item);

    bool m_checkBoxes;
    bool m_preenchendo = false;
};
