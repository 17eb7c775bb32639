#pragma once

#include "formpadraogeral.h"

#include <QPointer>
#include <QString>

class QLineEdit;
class QPushButton;
class TFrmTabelasCodificador;
class TLookUpForm;

// "Gerador de código": composes a product code from an origin, a type, a
// brand and an item chosen in the codifier tables, followed by the next
// running number of that prefix. The product screen opens it modally and
// takes the code left in Resultado (empty until one is generated).
class TFrmGeradorCodigo : public TFormPadraoGeral {
    Q_OBJECT
    Q_PROPERTY(QString Resultado READ Resultado)
public:
    explicit TFrmGeradorCodigo(QWidget* parent = nullptr);
    ~TFrmGeradorCodigo() override;

    QString Resultado() const { return m_resultado; }

    TLookUpForm* LookUpForm;   // origin
    TLookUpForm* LookUpForm1;  // type
    TLookUpForm* LookUpForm2;  // brand
    TLookUpForm* LookUpForm3;  // item
    QLineEdit* lbOrigem;
    QLineEdit* lbTipo;
    QLineEdit* lbMarca;
    QLineEdit* lbItem;
    QLineEdit* lbResultado;
    QPushButton* btn1;     // "Gerar >>>"
    QPushButton* btn2;     // "Tabelas"
    QPushButton* Button1;  // "Copiar"

    // "Gerar >>>": nothing until the four parts are chosen.
    void btn1Click();
    // "Tabelas": the codifier register, beside the generator.
    void btn2Click();
    TFrmTabelasCodificador* Tabelas() const { return m_tabelas; }

private:
    TLookUpForm* Pesquisa(const char* nome, int tabela, const QString& parte, QLineEdit* destino);

    QString m_resultado;
    QPointer<TFrmTabelasCodificador> m_tabelas;
};
