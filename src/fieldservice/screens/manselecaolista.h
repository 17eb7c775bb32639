#pragma once

#include <QDialog>
#include <QStringList>
#include <QVariantMap>

class QPushButton;
class QTableWidget;

// A modal list of the rows of a statement to pick one from: "&Ok" is
// enabled only when the statement gave rows and hands back the chosen row's
// value of the returned column; "&Cancelar" hands back nothing.
class TManSelecaoLista : public QDialog {
    Q_OBJECT
public:
    TManSelecaoLista(QWidget* parent, const QString& titulo, const QString& sql, const QVariantMap& parametros,
                     const QStringList& titulos, int colunaRetorno, const QString& erro);
    ~TManSelecaoLista() override;

    QTableWidget* dbg;
    QPushButton* btnOk;
    QPushButton* btnCancelar;

    // Runs the statement and fills the list; a failure is shown with the
    // dialog's error text.
    void Carrega();
    // The returned column of the current row; invalid when none.
    QVariant Retorno() const { return m_retorno; }
    void Confirma();

    // Shows the list modally and answers the first column of the row chosen
    // as a key; 0 when none.
    static qint64 Escolhe(QWidget* parent, const QString& titulo, const QString& sql, const QStringList& titulos);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_sql;
    QVariantMap m_parametros;
    int m_coluna;
    QString m_erro;
    QVariant m_retorno;
    // The rows as read: the returned column need not be shown.
    QVector<QVector<QVariant>> m_linhas;
    bool m_carregado = false;
};
