#pragma once

#include <QDialog>
#include <QList>

class QPushButton;

// "Símbolos": the symbol that fills the blanks of a cheque's amount in
// words. A click takes the button's caption; closing without one gives none.
class TFrmFinSimbolo final : public QDialog {
    Q_OBJECT
public:
    explicit TFrmFinSimbolo(QWidget* parent = nullptr);
    ~TFrmFinSimbolo() override;

    QString Simbolo() const { return m_simbolo; }
    QList<QPushButton*> Botoes;

private:
    QString m_simbolo;
};
