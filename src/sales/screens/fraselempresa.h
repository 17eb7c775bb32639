#pragma once

#include <QFrame>

class TKxCheckList;

// The companies a report covers: every company in a check list, none ticked.
class TFraSelEmpresa final : public QFrame {
    Q_OBJECT
public:
    explicit TFraSelEmpresa(QWidget* parent = nullptr);

    // Refills the list: code and name of each company, its key attached.
    void CarregaEmpresas();
    // The keys of the ticked companies joined by ","; empty when none.
    QString EmpresasSelecionadas() const;

    TKxCheckList* ListEmpresas;
};
