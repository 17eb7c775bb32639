#pragma once

#include "manselecaolista.h"

// "Consulta Local de Serviço": the delivery places of the client's equipment
// contracts valid today; answers the place chosen, empty when none.
class TmanConsLocalServico final : public TManSelecaoLista {
    Q_OBJECT
public:
    TmanConsLocalServico(qint64 cliente, QWidget* parent = nullptr);
    QString LocalEntrega() const;
    static QString Executa(qint64 cliente, QWidget* parent = nullptr);
};

// "Consulta Endereços Fornecedor": the addresses of a party; answers the
// address key chosen, 0 when none.
class TmanConsEnderecosForn final : public TManSelecaoLista {
    Q_OBJECT
public:
    TmanConsEnderecosForn(qint64 cliFor, QWidget* parent = nullptr);
    qint64 Endereco() const;
    static qint64 Executa(qint64 cliFor, QWidget* parent = nullptr);
};
