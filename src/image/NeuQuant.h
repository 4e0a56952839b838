#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// The NeuQuant neural-network colour quantiser (Anthony Dekker, 1994) for 256 colours, on pixels of three bytes
// blue, green, red. Learning samples one pixel in ten along a prime stride; the lookup searches outward from
// a green-sorted index. One object serves one quantisation.
class NeuQuant {
public:
    static constexpr int kNeurons = 256;

    // Learns the colours of `pixels` (pixel count x 3 bytes) and builds the lookup index.
    explicit NeuQuant(std::span<const uint8_t> pixels);

    // 768 bytes: entry i = (red, green, blue) of neuron i.
    void WritePalette(uint8_t* palette) const;
    // The palette index of the colour nearest to (blue, green, red).
    uint8_t Lookup(int blue, int green, int red) const;

private:
    struct Neuron {
        int blue;
        int green;
        int red;
        int index;
    };

    void Learn(std::span<const uint8_t> pixels);
    int Contest(int blue, int green, int red);
    void MoveNeuron(Neuron& n, int factor, int shift, int blue, int green, int red);
    void MoveNeighbours(int rad, int winner, int blue, int green, int red);
    void Unbias();
    void BuildIndex();

    std::array<Neuron, kNeurons> network_{};
    std::array<int, kNeurons> bias_{};
    std::array<int, kNeurons> freq_{};
    std::array<int, 32> radpower_{};
    std::array<int, 256> netindex_{};
    // The palette, neuron by neuron, taken before the index build sorts the network.
    std::array<Neuron, kNeurons> colours_{};
};
