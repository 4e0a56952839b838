#pragma once

// An intrusive doubly linked list of T pointers. Items are added at the head, so index 0 is the item added last.
// The list owns its nodes only, never the items.
template <typename T>
class ObjectList {
public:
    struct Node {
        Node* next;
        Node* previous;
        T* item;
    };

    ObjectList() = default;
    ObjectList(const ObjectList&) = delete;
    ObjectList& operator=(const ObjectList&) = delete;
    ~ObjectList() { Clear(); }

    void AddHead(T* item)
    {
        Node* node = new Node{head_, nullptr, item};
        if (head_)
            head_->previous = node;
        else
            tail_ = node;
        head_ = node;
        ++count_;
    }

    // Unlinks the first node (from the head) that holds item; the item is not deleted.
    void Remove(T* item)
    {
        Node* node = Find(item);
        if (!node) return;
        --count_;
        if (node->previous)
            node->previous->next = node->next;
        else
            head_ = node->next;
        if (node->next)
            node->next->previous = node->previous;
        else
            tail_ = node->previous;
        delete node;
    }

    void Clear()
    {
        while (head_) Remove(head_->item);
    }

    Node* Find(const T* item) const
    {
        for (Node* node = head_; node; node = node->next)
            if (node->item == item) return node;
        return nullptr;
    }

    Node* Head() const { return head_; }
    Node* Tail() const { return tail_; }
    static T* Item(const Node* node) { return node->item; }
    static Node* Next(const Node* node) { return node->next; }
    static Node* Previous(const Node* node) { return node->previous; }
    int Count() const { return count_; }

private:
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    int count_ = 0;
};
