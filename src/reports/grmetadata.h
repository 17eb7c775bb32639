#pragma once

#include <QObject>
#include <QString>

class TKxConnection;
class TKxDataSet;

// The report generator's meta data as the release formulas use it: the named
// numbers of GRVARS, whose names are compared without case.
class TGRMetaData final : public QObject {
    Q_OBJECT
public:
    explicit TGRMetaData(QObject* owner = nullptr, TKxConnection* conexao = nullptr);
    ~TGRMetaData() override;

    // Every variable by name, open; owned by this object and reopened on each call.
    TKxDataSet* ListaVariaveis();
    // 0 when there is no such variable.
    double ValorVariavel(const QString& nome);
    // Updates the value of the variable of that name, or makes it.
    void GravaVariavel(const QString& nome, double valor);
    void ExcluiVariavel(const QString& nome);

private:
    TKxConnection* Conexao() const;
    TKxConnection* m_conexao;
    TKxDataSet* m_lista = nullptr;
};
