#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QPushButton;
class QTableWidget;

// "Despesas e Receitas Fixas Geradas": the titles a fixed template generated
// that are not cancelled; those still pending or waiting for approval may be
// marked and deleted together.
class TmanConsDespRecFixas : public QDialog {
    Q_OBJECT
    Q_PROPERTY(qint64 PkDespRec MEMBER PkDespRec)
    Q_PROPERTY(QString TabelaTitulo MEMBER TabelaTitulo)
    Q_PROPERTY(QString CampoChave MEMBER CampoChave)
    Q_PROPERTY(QString Tipo MEMBER Tipo)
public:
    Q_INVOKABLE explicit TmanConsDespRecFixas(QWidget* parent = nullptr);
    ~TmanConsDespRecFixas() override;

    // Set before the form is shown: the template, the title table and its key
    // column, and the kind ("D" payables).
    qint64 PkDespRec = 0;
    QString TabelaTitulo;
    QString CampoChave;
    QString Tipo;

    QTableWidget* grade;
    QPushButton* btnExcluir;

    // Loads the titles; false (after its message) when there is none.
    bool Carrega();
    // Loads and shows the form modally; nothing is shown without titles.
    Q_INVOKABLE void Executa();
    // Marks or clears a row; a title in another situation is refused with its message.
    bool Marca(int linha, bool marcado);
    // The keys of the marked titles.
    QList<qint64> Marcados() const;
    // Deletes the marked titles in one transaction: all or none.
    void Exclui();

private:
    bool m_carregando = false;
};
