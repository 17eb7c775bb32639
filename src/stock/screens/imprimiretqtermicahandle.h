#pragma once

#include "kxvalues.h"

#include <QString>

// Fills a thermal label model's layout and writes it, unchanged, to the
// printer's serial port (9600 8N1). The port a model may name is a serial
// device: "COM1".. (/dev/ttyS0..) or /dev/ttyS*, /dev/ttyUSB*, /dev/ttyACM*;
// any other name is refused, so stored data never opens an arbitrary file.
class TImprimirEtqTermicaHandle {
public:
    TImprimirEtqTermicaHandle() = default;
    virtual ~TImprimirEtqTermicaHandle();
    TImprimirEtqTermicaHandle(const TImprimirEtqTermicaHandle&) = delete;
    TImprimirEtqTermicaHandle& operator=(const TImprimirEtqTermicaHandle&) = delete;

    QString Modelo;
    QString Porta;
    QString Layout;

    void CarregaModelo();
    // Loads the model and opens and configures its port; refuses
    // ("-Não foi possível abrir a porta ...") when any step fails, before
    // any label is written.
    void Inicia();
    bool AbrePorta();
    bool ConfiguraPorta();
    bool ConfiguraTempos();
    // Writes the order label `etiquetas` times (nothing for 0 or less).
    void ImprimeEtiquetaPedido(const QString& numero, const QString& codBarra, int etiquetas,
                               const QString& descricao, const QString& cliente);
    void ImprimeEtiquetaProduto(const QString& codBarra, const QString& descricao);
    void FechaPorta();
    bool PortaAberta() const { return m_fd >= 0; }

    // The labels an order quantity asks for: a fraction counts as a whole label.
    static int QuantidadeEtiquetas(const TKxDecimal& quantidade);
    // The device file of a port name; empty when the name is not allowed.
    virtual QString Dispositivo(const QString& porta) const;

    // The layout with the placeholders of an order label (pedido) or of a
    // product label replaced, in any case.
    static QString PreencheLayout(QString layout, bool pedido, const QString& numero, const QString& codBarra,
                                  const QString& descricao, const QString& cliente);

private:
    void Escreve(const QByteArray& dados);
    int m_fd = -1;
    int m_escritaMultiplicador = 5;  // ms per byte
    int m_escritaConstante = 5;      // ms
};
